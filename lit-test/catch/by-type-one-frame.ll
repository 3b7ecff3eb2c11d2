; RUN: %ormixcc %s -o %t -rdynamic
; RUN: %expect-exit 0 %t 2> %t.err | FileCheck %s --check-prefix=OUT --match-full-lines
; RUN: FileCheck %s --check-prefix=ERR --match-full-lines < %t.err

@Type = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [10 x i8] c"nested.om\00"

define void @thrower() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @Type, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                         i32 12, i32 4, i64 1, i64 2, i64 3)
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @thrower() to label %ok unwind label %lpad
ok:
  ret i32 1
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @Type, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  ret i32 0
}
; OUT: caught ValueError: bad data (1, 2, 3)
; ERR: __ormix_raise: ===> raise (name=ValueError, msg=bad data, params=[1,2,3])
