# The compile settings that the project's targets share: warnings
# (ORMIX_WARNINGS).  Included by the top-level CMakeLists.txt, and by fuzz/
# when that folder is configured as a project of its own.

# Every target's warnings: the library, its tests and fuzzer, and the tool.
# A format string that does not match its arguments is an error: trace and
# report lines are compared byte for byte.
set(ORMIX_WARNINGS -Wall -Wextra -Werror=format)
