; libmiddle.so of check-search.test: needs libcatcher.so, and has no search
; path of its own (no DT_RPATH, no DT_RUNPATH), nor a personality.
target triple = "x86_64-pc-linux-gnu"

declare void @catcher()

define void @middle() {
  call void @catcher()
  ret void
}
