; A type is the address of its name string, and a linker that folds equal
; read-only data makes two types whose names have the same text one type.
; A.Error and B.Error are distinct types (two symbols) that both print as
; "Error".  Linked as usual, main's clause for B.Error does not take the
; A.Error that a_f raises, and the one for A.Error does.  lld's
; --icf=all --ignore-data-address-equality folds the two strings into one:
; then the B.Error clause catches it.  --icf=all alone, or --icf=safe with
; the other option, keeps them apart.
; RUN: %ormixcc %s -o %t.plain -rdynamic
; RUN: %expect-exit 0 %t.plain 2> /dev/null | FileCheck %s --check-prefix=APART --match-full-lines
; RUN: %ormixcc %s -o %t.icf -rdynamic -fuse-ld=lld -Wl,--icf=all
; RUN: %expect-exit 0 %t.icf 2> /dev/null | FileCheck %s --check-prefix=APART --match-full-lines
; RUN: %ormixcc %s -o %t.safe -rdynamic -fuse-ld=lld -Wl,--icf=safe -Wl,--ignore-data-address-equality
; RUN: %expect-exit 0 %t.safe 2> /dev/null | FileCheck %s --check-prefix=APART --match-full-lines
; APART:      main: except A.Error: from a_f
; APART-EMPTY:
; RUN: %ormixcc %s -o %t.folded -rdynamic -fuse-ld=lld -Wl,--icf=all -Wl,--ignore-data-address-equality
; RUN: %expect-exit 0 %t.folded 2> %t.folded.err | FileCheck %s --check-prefix=FOLDED --match-full-lines
; FOLDED:      main: except B.Error: from a_f
; FOLDED-EMPTY:
;
;
; The trace shows it: the first clause walked, B.Error's, names the
; string the payload names only once the two are folded.
; RUN: %expect-exit 0 %t.plain 2> %t.plain.err > /dev/null
; RUN: FileCheck %s --check-prefixes=WALK,WALK-APART --match-full-lines < %t.plain.err
; RUN: FileCheck %s --check-prefixes=WALK,WALK-FOLDED --match-full-lines < %t.folded.err
; WALK:             __ormix_personality: actionEntry={{0x[0-9a-f]+}}
; WALK-NEXT:        __ormix_personality: typeInfoOffset={{.*}}
; WALK-NEXT:        __ormix_personality: encodingSize={{4|8}} typeInfoPtrPtr={{0x[0-9a-f]+}} typeInfoPtr={{0x[0-9a-f]+}}
; WALK-NEXT:        __ormix_personality: typeInfo=Error
; WALK-APART-NEXT:  __ormix_personality: typeInfoOffset={{.*}}
; WALK-FOLDED-NEXT: __ormix_personality: matching action found

$"A.Error" = comdat any
@"A.Error" = linkonce_odr constant [6 x i8] c"Error\00", comdat
$"B.Error" = comdat any
@"B.Error" = linkonce_odr constant [6 x i8] c"Error\00", comdat

@msg = private unnamed_addr constant [9 x i8] c"from a_f\00"
@file = private unnamed_addr constant [5 x i8] c"a.om\00"
@by.a = private unnamed_addr constant [21 x i8] c"main: except A.Error\00"
@by.b = private unnamed_addr constant [21 x i8] c"main: except B.Error\00"
@fmt = private unnamed_addr constant [8 x i8] c"%s: %s\0A\00"

define void @a_f() noinline {
  call void @ormix_throw(i8* getelementptr ([6 x i8], [6 x i8]* @"A.Error", i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @msg, i32 0, i32 0),
                         i8* getelementptr ([5 x i8], [5 x i8]* @file, i32 0, i32 0),
                         i32 1, i32 2, i64 0, i64 0, i64 0)
  unreachable
}

; try: a_f()
; except B.Error: ...
; except A.Error: ...
define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @a_f() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* }
          catch i8* getelementptr ([6 x i8], [6 x i8]* @"B.Error", i32 0, i32 0)
          catch i8* getelementptr ([6 x i8], [6 x i8]* @"A.Error", i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %is.b = call i1 @ormix_is_a(i8* %payload, i8* getelementptr ([6 x i8], [6 x i8]* @"B.Error", i32 0, i32 0))
  br i1 %is.b, label %except.b, label %not.b
not.b:
  %is.a = call i1 @ormix_is_a(i8* %payload, i8* getelementptr ([6 x i8], [6 x i8]* @"A.Error", i32 0, i32 0))
  br i1 %is.a, label %except.a, label %resume
resume:
  call void @__ormix_reraise()
  unreachable
except.b:
  call void @print_handler(i8* getelementptr ([21 x i8], [21 x i8]* @by.b, i32 0, i32 0), i8* %payload)
  br label %done
except.a:
  call void @print_handler(i8* getelementptr ([21 x i8], [21 x i8]* @by.a, i32 0, i32 0), i8* %payload)
  br label %done
done:
  ret i32 0
}

define void @print_handler(i8* %handler, i8* %payload) noinline {
  %exn = bitcast i8* %payload to %ormix_exception*
  %slot = getelementptr %ormix_exception, %ormix_exception* %exn, i32 0, i32 5
  %msg = load i8*, i8** %slot
  call i32 (i8*, ...) @printf(i8* getelementptr ([8 x i8], [8 x i8]* @fmt, i32 0, i32 0), i8* %handler, i8* %msg)
  ret void
}
