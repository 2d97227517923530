"""Bob Jenkins' lookup2 hash (1996), written from its published description
as a reference for the tests, sharing no code with the C++ one.

Checked when written against Debian's libdigest-jhash-perl (start word 0) on
non-empty ASCII strings of 1 to 40 bytes; that module reads bytes as signed
and answers 0 for empty input, so it cannot check the rest.

Run with --start-word W --header PATH, it writes the C++ table of cases for
the hash tests of a build whose third start word is W.
"""

import argparse
import struct

MASK = 0xFFFFFFFF
GOLDEN = 0x9E3779B9

# The nine rounds of the mix: target -= first + second, then
# target ^= second shifted (right with zeros entering, or left when negative).
ROUNDS = [
    ("a", "b", "c", 13), ("b", "c", "a", -8), ("c", "a", "b", 13),
    ("a", "b", "c", 12), ("b", "c", "a", -16), ("c", "a", "b", 5),
    ("a", "b", "c", 3), ("b", "c", "a", -10), ("c", "a", "b", 15),
]


def mix(words):
    for target, first, second, shift in ROUNDS:
        value = (words[target] - words[first] - words[second]) & MASK
        other = words[second]
        value ^= other >> shift if shift > 0 else (other << -shift) & MASK
        words[target] = value
    return words


def lookup2(data, start_word):
    words = {"a": GOLDEN, "b": GOLDEN, "c": start_word & MASK}
    whole = len(data) - len(data) % 12
    for offset in range(0, whole, 12):
        for name, value in zip("abc", struct.unpack_from("<3I", data, offset)):
            words[name] = (words[name] + value) & MASK
        mix(words)
    tail = data[whole:] + bytes(12 - (len(data) - whole))
    x, y, z = struct.unpack("<3I", tail)
    # The lowest byte of c takes the length; the tail's last bytes sit above it.
    words["a"] = (words["a"] + x) & MASK
    words["b"] = (words["b"] + y) & MASK
    words["c"] = (words["c"] + len(data) + (z << 8)) & MASK
    return mix(words)["c"]


def signed(word):
    return word - (1 << 32) if word & 0x80000000 else word


HASH_CASES = [
    ("empty", b""),
    ("1 byte", b"a"),
    ("2 bytes", b"ab"),
    ("3 bytes", b"abc"),
    ("4 bytes", b"abcd"),
    ("5 bytes", b"abcde"),
    ("6 bytes", b"abcdef"),
    ("7 bytes", b"abcdefg"),
    ("8 bytes", b"abcdefgh"),
    ("9 bytes", b"abcdefghi"),
    ("10 bytes", b"abcdefghij"),
    ("11 bytes", b"abcdefghijk"),
    ("12 bytes", b"abcdefghijkl"),
    ("13 bytes", b"abcdefghijklm"),
    ("24 bytes", b"info:http://example.org/"),
    ("25 bytes", b"info:http://example.org/x"),
    ("long", bytes(range(32, 127)) * 3),
    ("one high byte", b"\x80"),
    ("high bytes in every word", b"\xff\xfe\xfd\xfc\xc3\xa4\x80\x81\x90\xa0\xb0\xe2\x82\xac\xf0\x9f\x98\x80"),
    ("11 high bytes", b"\xf1\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xfb"),
    ("NUL bytes", b"\x00\x00\x00\x00\x00"),
]

MIX_CASES = [
    (0, 0, 0),
    (GOLDEN, GOLDEN, 0),
    (0x80000000, 0xFFFFFFFF, 0x00000001),
    (0xDEADBEEF, 0x01234567, 0xFEDCBA98),
]


def cxx_bytes(data):
    return '"' + "".join(f"\\x{b:02x}" for b in data) + '"'


def header(start_word):
    lines = [
        "#pragma once",
        f"// Made by tests/support/lookup2.py for the start word 0x{start_word:08X}; do not edit.",
        "",
        "#include <cstdint>",
        "#include <string_view>",
        "",
        "namespace lookup2_reference {",
        "",
        f"inline constexpr std::uint32_t kStartWord = 0x{start_word:08X};",
        "",
        "struct HashCase {",
        "  const char* name;",
        "  std::string_view bytes;",
        "  std::int32_t checksum;",
        "};",
        "",
        "inline constexpr HashCase kHashCases[] = {",
    ]
    for name, data in HASH_CASES:
        checksum = signed(lookup2(data, start_word))
        lines.append(f'    {{"{name}", std::string_view({cxx_bytes(data)}, {len(data)}), {checksum}}},')
    lines += [
        "};",
        "",
        "struct MixCase {",
        "  std::uint32_t in[3];",
        "  std::uint32_t out[3];",
        "};",
        "",
        "inline constexpr MixCase kMixCases[] = {",
    ]
    for case in MIX_CASES:
        words = mix(dict(zip("abc", case)))
        given = ", ".join(f"0x{w:08X}" for w in case)
        mixed = ", ".join(f"0x{words[n]:08X}" for n in "abc")
        lines.append(f"    {{{{{given}}}, {{{mixed}}}}},")
    lines += ["};", ""]
    # Addresses whose checksums fall on either side of zero, for the query tests.
    for sign, wanted in (("Positive", lambda c: c > 0), ("Negative", lambda c: c < 0)):
        for n in range(1000):
            address = f"http://example.org/page{n}"
            checksum = signed(lookup2(b"info:" + address.encode(), start_word))
            if wanted(checksum):
                lines.append(f'inline constexpr std::string_view k{sign}Address = "{address}";')
                lines.append(f"inline constexpr std::int32_t k{sign}Checksum = {checksum};")
                break
    lines += ["", "}  // namespace lookup2_reference", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--start-word", required=True, type=lambda text: int(text, 0))
    parser.add_argument("--header", required=True)
    args = parser.parse_args()
    with open(args.header, "w") as out:
        out.write(header(args.start_word))


if __name__ == "__main__":
    main()
