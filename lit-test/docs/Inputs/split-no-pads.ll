; A function that names the personality and has no landing pad, in two
; basic blocks, so that basic-block sections split it.
target triple = "x86_64-pc-linux-gnu"

declare i32 @__ormix_personality(...)
declare void @work()

define void @forward(i1 %twice) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  call void @work()
  br i1 %twice, label %again, label %done
again:
  call void @work()
  br label %done
done:
  ret void
}
