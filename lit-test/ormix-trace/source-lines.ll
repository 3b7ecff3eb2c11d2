; Where the program has debug information, the trace lines that carry a pc
; (the personality's pc line, and each uncaught frame) end with the source
; location of that pc, as the line table gives it; a program without it gets
; none (code-models.ll).  The compiler's file names are its own: the
; location reads as the DIFile names it.
;
; REQUIRES: ormix-trace
; RUN: %ormixcc %s -o %t
; RUN: %expect-exit 0 %ormix-trace -- %t 2>&1 > /dev/null | FileCheck %s --match-full-lines

@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [9 x i8] c"bad data\00"
@File = private unnamed_addr constant [9 x i8] c"lines.om\00"

define void @thrower() noinline !dbg !10 {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                         i32 3, i32 6, i64 0, i64 0, i64 0), !dbg !11
  unreachable
}

define i32 @main() personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) !dbg !20 {
  invoke void @thrower() to label %ok unwind label %lpad, !dbg !21
ok:
  ret i32 1, !dbg !22
lpad:
  %lp = landingpad { i8*, i8* } catch i8* null, !dbg !23
  ret i32 0, !dbg !23
}

!llvm.module.flags = !{!0, !1}
!llvm.dbg.cu = !{!2}
!0 = !{i32 7, !"Dwarf Version", i32 5}
!1 = !{i32 2, !"Debug Info Version", i32 3}
!2 = distinct !DICompileUnit(language: DW_LANG_C, file: !3, producer: "ormix", isOptimized: false, runtimeVersion: 0, emissionKind: LineTablesOnly)
!3 = !DIFile(filename: "lines.om", directory: "/src")
!4 = !DISubroutineType(types: !{})
!10 = distinct !DISubprogram(name: "thrower", scope: !3, file: !3, line: 2, type: !4, scopeLine: 2, spFlags: DISPFlagDefinition, unit: !2)
!11 = !DILocation(line: 3, column: 5, scope: !10)
!20 = distinct !DISubprogram(name: "main", scope: !3, file: !3, line: 10, type: !4, scopeLine: 10, spFlags: DISPFlagDefinition, unit: !2)
!21 = !DILocation(line: 12, column: 9, scope: !20)
!22 = !DILocation(line: 13, column: 3, scope: !20)
!23 = !DILocation(line: 15, column: 3, scope: !20)

; CHECK:      __ormix_personality: lsda=main:LSDA
; CHECK-NEXT: __ormix_personality: => pc=main+[[PC:0x[0-9a-f]+]] (main+[[PC]]) at /src/lines.om:12:9
; CHECK:      __ormix_personality: => pc=main+[[PC]] (main+[[PC]]) at /src/lines.om:12:9
; CHECK:      __ormix_personality: => jumping to landing pad
; CHECK-EMPTY:
