; Link flags that change what the unwinder finds.  main catches whatever
; fail raises (through the prelude's ormix_throw).
;
; -Wl,--no-eh-frame-hdr leaves the program's unwind tables in place but not
; the index the unwinder looks them up by (PT_GNU_EH_FRAME): no frame of
; the program is found, so the stack ends at its first one, ormix_throw's,
; the caller of __ormix_raise.  main's clause is never seen, the exception
; is uncaught, and the report ends with that frame as function 0 and its
; return address (libgcc_s and LLVM's libunwind alike).
; RUN: %ormixcc %s -o %t.no-hdr -rdynamic -Wl,--no-eh-frame-hdr
; RUN: llvm-readelf -l %t.no-hdr | FileCheck %s --check-prefix=NO-HDR
; NO-HDR-NOT: GNU_EH_FRAME
; RUN: %expect-exit 1 %t.no-hdr 2> %t.no-hdr.err | FileCheck %s --check-prefix=LOST --match-full-lines
; RUN: FileCheck %s --check-prefix=LOST-TRACE --match-full-lines < %t.no-hdr.err
; LOST:      Uncaught ValueError: failed (1, 0, 0)
; LOST-NEXT: at link.om:3:1
; LOST-NEXT: at __ormix_raise+{{0x[0-9a-f]+}}
; LOST-NEXT: at (nil)+{{0x[0-9a-f]+}}
; LOST-EMPTY:
; LOST-TRACE:      __ormix_raise: ===> raise (name=ValueError, msg=failed, params=[1,0,0])
; LOST-TRACE-NEXT: __ormix_uncaught_exception: ===> uncaught (pc={{0x[0-9a-f]+}}+{{0x[0-9a-f]+}})
; LOST-TRACE-NEXT: __ormix_uncaught_exception: continue
; LOST-TRACE-NEXT: __ormix_uncaught_exception: ===> uncaught (pc=(nil)+{{0x[0-9a-f]+}})
; LOST-TRACE-NEXT: __ormix_uncaught_exception: end of stack
; LOST-TRACE-EMPTY:
;
; -static-libgcc changes nothing: the library keeps its libgcc_s, and the
; copy of the unwinder the program takes in for its own
; _Unwind_DeleteException stays private to it.
; RUN: %ormixcc %s -o %t.static-libgcc -rdynamic -static-libgcc
; RUN: llvm-nm -D --defined-only %t.static-libgcc | FileCheck %s --check-prefix=PRIVATE
; PRIVATE-NOT: _Unwind_
; RUN: %expect-exit 0 %t.static-libgcc 2> /dev/null | FileCheck %s --check-prefix=CAUGHT --match-full-lines
; CAUGHT:      caught ValueError: failed (1, 0, 0)
; CAUGHT-EMPTY:
;
; A static program cannot be linked: the library is a shared object only.
; RUN: not %ormixcc %s -o %t.static -static 2>&1 | FileCheck %s --check-prefix=STATIC
; STATIC: {{cannot find|unable to find library}} -lormix_support

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@msg = private unnamed_addr constant [7 x i8] c"failed\00"
@file = private unnamed_addr constant [8 x i8] c"link.om\00"

define void @fail() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([7 x i8], [7 x i8]* @msg, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @file, i32 0, i32 0),
                         i32 3, i32 0, i64 1, i64 0, i64 0)
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @fail() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* null
  %object = extractvalue { i8*, i8* } %lp, 0
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  call void @_Unwind_DeleteException(i8* %object)
  br label %done
done:
  ret i32 0
}
