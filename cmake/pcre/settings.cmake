# PCRE's own build settings: what its matchers can do and how they answer.
# Used by cmake/pcre/CMakeLists.txt for the library the project links, and by
# tools/pcretest (as `cmake -C`) for the host pcretest whose answers the
# oracle tests hold, so that both are the same PCRE.

# UTF-8, and Unicode character properties with it, as Debian and the other
# distributions build PCRE: \p, \P and \X, the PCRE_UCP option, and letter
# case beyond ASCII for caseless UTF-8 patterns. \w, \d, \s and \b stay
# ASCII unless a pattern asks for PCRE_UCP (or starts with (*UCP)).
set(PCRE_SUPPORT_UTF ON CACHE BOOL "" FORCE)
set(PCRE_SUPPORT_UNICODE_PROPERTIES ON CACHE BOOL "" FORCE)
# Back-up points go on the heap, not the stack: a deep search (a repeated
# group over a long subject) would otherwise overflow a 2 MiB thread stack
# after a few thousand levels and end the process. The depth limit bounds
# that heap use (about 376 bytes a level, so under 100 MiB) and turns a
# deeper search into PCRE's recursion-limit error. (The DFA matcher has no
# such setting; patches/dfa-stack-bound.patch bounds it.)
set(PCRE_NO_RECURSE ON CACHE BOOL "" FORCE)
set(PCRE_MATCH_LIMIT_RECURSION 250000 CACHE STRING "" FORCE)
# Line feed is the newline, as '.' in the template escape pattern relies on.
set(PCRE_NEWLINE LF CACHE STRING "" FORCE)
