/*
 * Checks the COMStream adapter against a MemoryStream or a scripted stream: each IStream method's
 * result code, what it stores through its out-parameters, and what it does to the underlying
 * stream's position and bytes. The fixture starts COM and builds a ten-byte pattern stream plus an
 * adapter that shares it, so a test can compare the adapter's answers with the MemoryStream's own
 * state. Out-parameters are filled with marker values beforehand, so a test can tell a stored
 * value from one left alone. ScriptedStream makes every stream operation return or throw whatever
 * a test sets, which shows how the adapter turns exceptions and impossible counts into HRESULTs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

#include "tests/vetch/MemoryStream.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/com/Core.h"
#include "vetch/sys/win32/com/Init.h"

namespace {

using namespace vetch::sys::win32::com;
using vetchtest::MemoryStream;
using vetchtest::pattern;

// Marker stored in an out-parameter beforehand; finding it afterwards shows the adapter left the
// value alone.
constexpr ULONG kUntouched = 0xCDCDCDCD;

// Builds the by-value integer unions that the IStream signatures take.
LARGE_INTEGER offset(std::int64_t value) {
  LARGE_INTEGER result;
  result.QuadPart = value;
  return result;
}

ULARGE_INTEGER unsignedValue(std::uint64_t value) {
  ULARGE_INTEGER result;
  result.QuadPart = value;
  return result;
}

class ComStream : public testing::Test {
 protected:
  void SetUp() override { startCom(); }
  void TearDown() override { stopCom(); }

  // The test keeps this pointer to reposition and inspect the stream directly, beside the adapter
  // that shares it.
  std::shared_ptr<MemoryStream> memory = std::make_shared<MemoryStream>(pattern(10));
  ComPtr<IStream> adapter = makeObject<COMStream>(memory);
};

TEST_F(ComStream, Read) {
  // Every case starts at its own position in the ten-byte stream; stored is the count expected
  // back, or the marker when no count address is passed.
  const struct {
    const char* what;
    std::size_t start;
    ULONG asked;
    bool countWanted;
    ULONG stored;
  } cases[] = {
      {"whole request", 0, 4, true, 4},
      {"10 bytes with 4 left", 6, 10, true, 4},
      {"at the end", 10, 5, true, 0},
      {"nothing asked", 3, 0, true, 0},
      {"no count address", 6, 10, false, kUntouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Positions the stream directly, without going through the adapter.
    memory->seek(static_cast<std::int64_t>(c.start), vetchtest::SeekOrigin::start);
    std::byte buffer[16]{};
    ULONG read = kUntouched;
    EXPECT_EQ(adapter->Read(buffer, c.asked, c.countWanted ? &read : nullptr), S_OK);
    EXPECT_EQ(read, c.stored);
    // For start 6 and 10 asked, min(10, 10 - 6) = 4 bytes move and the position ends at 10; with 0
    // moved the memcmp compares nothing.
    const std::size_t moved = std::min<std::size_t>(c.asked, 10 - c.start);
    EXPECT_EQ(memory->position(), c.start + moved);
    EXPECT_EQ(std::memcmp(buffer, memory->bytes().data() + c.start, moved), 0);
  }
}

TEST_F(ComStream, WriteStoresWhatTheStreamWrote) {
  memory->seek(8, vetchtest::SeekOrigin::start);
  const std::byte bytes[5] = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}, std::byte{5}};
  ULONG written = kUntouched;
  // Writing 5 bytes at position 8 of 10 overwrites 2 and appends 3, giving 13 bytes.
  EXPECT_EQ(adapter->Write(bytes, 5, &written), S_OK);
  EXPECT_EQ(written, 5u);
  ASSERT_EQ(memory->bytes().size(), 13u);
  EXPECT_EQ(std::memcmp(memory->bytes().data() + 8, bytes, 5), 0);
  // Continues at 13, so the stream grows to 15, which shows the first write advanced the position.
  EXPECT_EQ(adapter->Write(bytes, 2, nullptr), S_OK);
  EXPECT_EQ(memory->bytes().size(), 15u);
}

TEST_F(ComStream, Seek) {
  // A 64-bit marker that no successful seek in these cases can store.
  const std::uint64_t untouched = 0xCDCDCDCDCDCDCDCD;
  const struct {
    const char* what;
    std::int64_t by;
    DWORD origin;
    HRESULT result;
    std::uint64_t stored;
    std::size_t positionAfter;
  } cases[] = {
      {"end", 0, STREAM_SEEK_END, S_OK, 10, 10},
      {"before the end", -4, STREAM_SEEK_END, S_OK, 6, 6},
      {"from the start", 5, STREAM_SEEK_SET, S_OK, 5, 5},
      {"current, not moving", 0, STREAM_SEEK_CUR, S_OK, 3, 3},
      {"current, forward", 2, STREAM_SEEK_CUR, S_OK, 5, 5},
      {"origin 3", 1, 3, STG_E_INVALIDFUNCTION, untouched, 3},
      {"origin far off", 0, 0xFFFFFFFF, STG_E_INVALIDFUNCTION, untouched, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts at 3, so "current, not moving" stores 3 and the failed origins leave the
    // position at 3.
    memory->seek(3, vetchtest::SeekOrigin::start);
    ULARGE_INTEGER position = unsignedValue(untouched);
    EXPECT_EQ(adapter->Seek(offset(c.by), c.origin, &position), c.result);
    EXPECT_EQ(position.QuadPart, c.stored);
    EXPECT_EQ(memory->position(), c.positionAfter);
  }
  // With no address for the new position, the seek still moves the stream.
  EXPECT_EQ(adapter->Seek(offset(7), STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(memory->position(), 7u);
}

TEST_F(ComStream, StatGivesTypeAndSizeOnly) {
  auto thousand = std::make_shared<MemoryStream>(pattern(1000));
  const ComPtr<IStream> stream = makeObject<COMStream>(thousand);
  // 0xFFFF is no defined flag; with every flag the adapter gives the same answer and never a name.
  for (const DWORD flag : {DWORD(STATFLAG_DEFAULT), DWORD(STATFLAG_NONAME), DWORD(0xFFFF)}) {
    SCOPED_TRACE(flag);
    STATSTG stat;
    // Filling every byte with 0xCD lets the memcmp below prove that each field besides type and
    // size was zeroed.
    std::memset(&stat, 0xCD, sizeof stat);
    EXPECT_EQ(stream->Stat(&stat, flag), S_OK);
    EXPECT_EQ(stat.pwcsName, nullptr);
    EXPECT_EQ(stat.type, DWORD(STGTY_STREAM));
    EXPECT_EQ(stat.cbSize.QuadPart, 1000u);
    STATSTG expected{};
    expected.type = STGTY_STREAM;
    expected.cbSize.QuadPart = 1000;
    EXPECT_EQ(std::memcmp(&stat, &expected, sizeof stat), 0) << "everything else is zero";
  }
  // A null STATSTG is refused with a pointer error.
  EXPECT_EQ(stream->Stat(nullptr, STATFLAG_DEFAULT), STG_E_INVALIDPOINTER);
}

TEST_F(ComStream, MethodsNotImplementedChangeNothing) {
  memory->seek(4, vetchtest::SeekOrigin::start);
  // Copy of the bytes before the calls, compared after each one.
  const std::vector<std::byte> before = memory->bytes();
  const struct {
    const char* what;
    std::function<HRESULT()> call;
  } cases[] = {
      {"SetSize", [&] { return adapter->SetSize(unsignedValue(2)); }},
      {"Commit", [&] { return adapter->Commit(STGC_DEFAULT); }},
      {"Revert", [&] { return adapter->Revert(); }},
      {"LockRegion", [&] { return adapter->LockRegion(unsignedValue(0), unsignedValue(5), LOCK_WRITE); }},
      {"UnlockRegion", [&] { return adapter->UnlockRegion(unsignedValue(0), unsignedValue(5), LOCK_WRITE); }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(), E_NOTIMPL) << c.what;
    EXPECT_EQ(memory->bytes(), before) << c.what;
    EXPECT_EQ(memory->position(), 4u) << c.what;
  }
}

TEST_F(ComStream, CopyToCopiesNothingAndGivesZeroCounts) {
  auto target = std::make_shared<MemoryStream>();
  const ComPtr<IStream> targetAdapter = makeObject<COMStream>(target);
  ULARGE_INTEGER read = unsignedValue(99);
  ULARGE_INTEGER written = unsignedValue(99);
  // CopyTo is not implemented, yet it still zeroes both counts that are given.
  EXPECT_EQ(adapter->CopyTo(targetAdapter.get(), unsignedValue(10), &read, &written), E_NOTIMPL);
  EXPECT_EQ(read.QuadPart, 0u);
  EXPECT_EQ(written.QuadPart, 0u);
  EXPECT_EQ(adapter->CopyTo(targetAdapter.get(), unsignedValue(10), nullptr, nullptr), E_NOTIMPL);
  EXPECT_TRUE(target->bytes().empty());
  // The source position stays at 0: nothing was read.
  EXPECT_EQ(memory->position(), 0u);
}

TEST_F(ComStream, CloneGivesNoStream) {
  // Preset to a non-null pointer so the test can see Clone clear it.
  IStream* clone = adapter.get();
  EXPECT_EQ(adapter->Clone(&clone), E_NOTIMPL);
  EXPECT_EQ(clone, nullptr);
  // A null out-pointer gets the same E_NOTIMPL, not a pointer error.
  EXPECT_EQ(adapter->Clone(nullptr), E_NOTIMPL);
}

TEST_F(ComStream, AnswersIUnknownAndIStreamOnly) {
  for (const GUID& iid : {__uuidof(IUnknown), __uuidof(IStream)}) {
    void* result = nullptr;
    // Each successful QueryInterface adds a reference, given back right away so the count stays
    // balanced.
    EXPECT_EQ(adapter->QueryInterface(iid, &result), S_OK);
    EXPECT_EQ(result, adapter.get());
    adapter->Release();
  }
  for (const GUID& iid : {__uuidof(IDispatch), __uuidof(IPersistStream)}) {
    // Preset to a non-null pointer so the test can see a refusal clear it.
    void* result = adapter.get();
    EXPECT_EQ(adapter->QueryInterface(iid, &result), E_NOINTERFACE);
    EXPECT_EQ(result, nullptr);
  }
  adapter->AddRef();
  // With the queries balanced, the fixture's ComPtr holds the only other reference, so this
  // Release returns 1.
  EXPECT_EQ(adapter->Release(), 1u);
}

TEST_F(ComStream, NullBufferWithACountIsRefusedBeforeTheStream) {
  memory->seek(2, vetchtest::SeekOrigin::start);
  ULONG count = kUntouched;
  // A null buffer with a nonzero size is refused before the stream is called, so the count keeps
  // its marker.
  EXPECT_EQ(adapter->Read(nullptr, 4, &count), STG_E_INVALIDPOINTER);
  EXPECT_EQ(adapter->Write(nullptr, 4, &count), STG_E_INVALIDPOINTER);
  EXPECT_EQ(count, kUntouched);
  EXPECT_EQ(memory->position(), 2u);
  EXPECT_EQ(memory->bytes(), pattern(10));

  // A null buffer is accepted when nothing is asked, and the count is set to 0.
  EXPECT_EQ(adapter->Read(nullptr, 0, &count), S_OK);
  EXPECT_EQ(count, 0u);
  count = kUntouched;
  EXPECT_EQ(adapter->Write(nullptr, 0, &count), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(memory->bytes(), pattern(10));
}

// Answers every operation with what the test sets.
class ScriptedStream : public vetchtest::ByteStream {
 public:
  // One answer serves all four operations; each test sets it before the adapter calls the stream.
  std::function<std::size_t()> answer;
  std::size_t read(std::span<std::byte>) override { return answer(); }
  std::size_t write(std::span<const std::byte>) override { return answer(); }
  std::uint64_t seek(std::int64_t, vetchtest::SeekOrigin) override { return answer(); }
  std::uint64_t size() override { return answer(); }
};

TEST_F(ComStream, NoExceptionOfTheStreamLeavesAMethodAndNothingIsStored) {
  auto scripted = std::make_shared<ScriptedStream>();
  const ComPtr<IStream> stream = makeObject<COMStream>(scripted);
  const struct {
    const char* what;
    std::function<std::size_t()> answer;
    HRESULT result;
  } throws[] = {
      {"std::runtime_error", []() -> std::size_t { throw std::runtime_error("disk gone"); }, E_FAIL},
      {"our Exception", []() -> std::size_t { throw vetch::core::Exception("disk gone"); }, E_FAIL},
      {"std::bad_alloc", []() -> std::size_t { throw std::bad_alloc(); }, E_OUTOFMEMORY},
      {"an int", []() -> std::size_t { throw 7; }, E_FAIL},
      {"a count above the one asked for", []() -> std::size_t { return 9; }, E_UNEXPECTED},
  };
  for (const auto& c : throws) {
    SCOPED_TRACE(c.what);
    scripted->answer = c.answer;
    std::byte buffer[8];
    ULONG count = kUntouched;
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, &count), c.result);
    EXPECT_EQ(stream->Write(buffer, sizeof buffer, &count), c.result);
    // Neither failing call stores a count.
    EXPECT_EQ(count, kUntouched);
    if (c.result == E_UNEXPECTED) continue;  // a position or size has no limit to pass
    // Seek and Stat must leave their outputs as filled, the Stat size keeping the 0xCD bytes.
    ULARGE_INTEGER position = unsignedValue(kUntouched);
    EXPECT_EQ(stream->Seek(offset(0), STREAM_SEEK_SET, &position), c.result);
    EXPECT_EQ(position.QuadPart, kUntouched);
    STATSTG stat;
    std::memset(&stat, 0xCD, sizeof stat);
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), c.result);
    EXPECT_EQ(stat.cbSize.QuadPart, 0xCDCDCDCDCDCDCDCDu);
  }
}

// A stream that takes or gives less than asked reports it through the
// count: the caller's request is not what moved.
TEST_F(ComStream, AShortCountOfTheStreamIsStoredAsItGaveIt) {
  auto scripted = std::make_shared<ScriptedStream>();
  const ComPtr<IStream> stream = makeObject<COMStream>(scripted);
  // Every call answers 3 of the 8 bytes asked.
  scripted->answer = [] { return std::size_t{3}; };
  std::byte buffer[8]{};
  ULONG count = kUntouched;
  EXPECT_EQ(stream->Write(buffer, sizeof buffer, &count), S_OK);
  EXPECT_EQ(count, 3u);
  count = kUntouched;
  EXPECT_EQ(stream->Read(buffer, sizeof buffer, &count), S_OK);
  EXPECT_EQ(count, 3u);
}

TEST_F(ComStream, KeepsItsStreamAliveUntilTheLastRelease) {
  const std::weak_ptr<MemoryStream> watch = memory;
  // Afterwards only the adapter holds the MemoryStream.
  memory.reset();
  // Takes the fixture's reference out of its ComPtr, so the test controls each Release.
  IStream* raw = adapter.release();
  raw->AddRef();
  EXPECT_EQ(raw->Release(), 1u);
  EXPECT_FALSE(watch.expired());
  // The last Release destroys the adapter and with it the stream it owned.
  EXPECT_EQ(raw->Release(), 0u);
  EXPECT_TRUE(watch.expired());
}

TEST_F(ComStream, NeedsAStream) {
  // A null stream is refused when the adapter is built, with an exception rather than an HRESULT.
  EXPECT_THROW(makeObject<COMStream>(nullptr), vetch::core::Exception);
}

}  // namespace
