; ormix-trace warns when one type name is two types: a module loaded with
; dlopen raises its PluginError (Inputs/comdat-plugin.ll, a comdat
; linkonce_odr name), and attempt's clause names the program's.  Without
; -rdynamic the program does not export its PluginError, so the module's
; stays another address: the clause does not match, main's catch-all takes
; the first raise, and the second goes uncaught.  The warning names both
; modules, once (not again for the second search, nor for the phases after
; the first).  With -rdynamic both are one address: caught twice, no
; warning.
;
; The trace has the addresses of the clauses' types; the audit helper
; reports the exception's own from the library's call of the unwinder, so
; the module's call of __ormix_raise may go through its PLT, lazily or
; bound at load, or through its GOT (-fno-plt), all alike; and the helper
; changes nothing the program sees (the same report, frame for frame).
;
; REQUIRES: ormix-trace
; RUN: rm -rf %t.dir && mkdir -p %t.dir/plt %t.dir/got
; RUN: %{ormix_clang} -c -fPIC %S/Inputs/comdat-plugin.ll -o %t.plt.o
; RUN: llvm-objdump -r %t.plt.o | FileCheck %s --check-prefix=PLT-%{arch}
; RUN: %ormixcc %t.plt.o -shared -o %t.dir/plt/ormix-plugin.so
; RUN: sed -e "s/^declare void @__ormix_raise(%%ormix_exception\*) noreturn$/& nonlazybind/" %S/Inputs/comdat-plugin.ll > %t.got.ll
; RUN: %{ormix_clang} -c -fPIC %t.got.ll -o %t.got.o
; RUN: llvm-objdump -r %t.got.o | FileCheck %s --check-prefix=GOT-%{arch}
; RUN: %ormixcc %t.got.o -shared -Wl,-z,now -o %t.dir/got/ormix-plugin.so
; RUN: %ormixcc %s -o %t
; RUN: %ormixcc %s -rdynamic -o %t.rdynamic
;
; RUN: %expect-exit 1 %ormix-trace -- %t %t.dir/plt/ormix-plugin.so > %t.out 2> %t.err
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.out
; RUN: FileCheck %s --check-prefix=TWO -DTYPE_ENTRY=%{type_entry_size} --match-full-lines < %t.err
; RUN: env LD_BIND_NOW=1 %expect-exit 1 %ormix-trace -- %t %t.dir/plt/ormix-plugin.so 2>&1 > /dev/null | FileCheck %s --check-prefix=TWO -DTYPE_ENTRY=%{type_entry_size} --match-full-lines
; RUN: %expect-exit 1 %ormix-trace -- %t %t.dir/got/ormix-plugin.so 2>&1 > /dev/null | FileCheck %s --check-prefix=TWO -DTYPE_ENTRY=%{type_entry_size} --match-full-lines
;
; The report as the program prints it alone, numbers of addresses aside.
; RUN: %expect-exit 1 %t %t.dir/plt/ormix-plugin.so 2> /dev/null > %t.alone
; RUN: sed -e "s/^at 0x[0-9a-f]*+/at ADDRESS+/" %t.alone > %t.alone.masked
; RUN: sed -e "s/^at 0x[0-9a-f]*+/at ADDRESS+/" %t.out > %t.out.masked
; RUN: diff %t.alone.masked %t.out.masked
;
; Two definitions in one executable: the exception-table test's hand-made
; table, whose chain compares a second "ValueError" string before it reaches
; the payload's own, which catches.  The clause passed is warned about.
; RUN: %ormixcc %S/../exception-table/wide-fields%{asm_suffix}.s -I %S/../exception-table/Inputs/%{target} -o %t.wide
; RUN: %expect-exit 0 %ormix-trace -- %t.wide 2>&1 > /dev/null | FileCheck %s --check-prefix=SAME --match-full-lines
;
; RUN: %expect-exit 0 %ormix-trace -- %t.rdynamic %t.dir/plt/ormix-plugin.so > %t.one.out 2> %t.one.err
; RUN: FileCheck %s --check-prefix=ONE-OUT --match-full-lines < %t.one.out
; RUN: FileCheck %s --check-prefix=ONE --match-full-lines < %t.one.err

@PluginError = linkonce_odr constant [12 x i8] c"PluginError\00", comdat
$PluginError = comdat any
@PluginFail = private unnamed_addr constant [12 x i8] c"plugin_fail\00"

declare i8* @dlopen(i8*, i32)
declare i8* @dlsym(i8*, i8*)

define void @attempt(void ()* %f) noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void %f() to label %done unwind label %pad
pad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([12 x i8], [12 x i8]* @PluginError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  %mine = call i1 @ormix_is_a(i8* %payload, i8* getelementptr ([12 x i8], [12 x i8]* @PluginError, i32 0, i32 0))
  br i1 %mine, label %caught, label %pass
caught:
  call void @ormix_print_caught(i8* %payload)
  br label %done
pass:
  call void @__ormix_reraise()
  unreachable
done:
  ret void
}

define i32 @main(i32 %argc, i8** %argv) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %arg1 = getelementptr i8*, i8** %argv, i64 1
  %path = load i8*, i8** %arg1
  %module = call i8* @dlopen(i8* %path, i32 1)   ; RTLD_LAZY
  %sym = call i8* @dlsym(i8* %module, i8* getelementptr ([12 x i8], [12 x i8]* @PluginFail, i32 0, i32 0))
  %fail = bitcast i8* %sym to void ()*
  invoke void @attempt(void ()* %fail) to label %again unwind label %all
all:
  %lp = landingpad { i8*, i8* } catch i8* null
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  br label %again
again:
  call void @attempt(void ()* %fail)
  ret i32 0
}

; PLT-X86_64: R_X86_64_PLT32 {{.*}}__ormix_raise
; GOT-X86_64: R_X86_64_GOTPCRELX {{.*}}__ormix_raise
; LLVM 14 takes no nonlazybind for AArch64: the call stays a PLT call, and
; the GOT copy is the PLT copy bound at load (-z now).
; PLT-AARCH64: R_AARCH64_CALL26 __ormix_raise
; GOT-AARCH64: R_AARCH64_CALL26 __ormix_raise

; OUT:      caught PluginError: in plugin (1, 2, 3)
; OUT-NEXT: Uncaught PluginError: in plugin (1, 2, 3)
; OUT-NEXT: at plugin.om:4:3
; OUT-NEXT: at __ormix_raise+{{0x[0-9a-f]+}}
; OUT-NEXT: at plugin_fail+{{0x[0-9a-f]+}}
; OUT-NEXT: at {{0x[0-9a-f]+}}+{{0x[0-9a-f]+}}
; OUT-NEXT: at __ormix_reraise+{{0x[0-9a-f]+}}

; The first search passes attempt's clause (and is caught by main's
; catch-all); the second passes it again, and ends without a handler.
; TWO-NOT:  ormix-trace:
; TWO:      __ormix_raise: ===> raise (name=PluginError, msg=in plugin, params=[1,2,3])
; TWO-NOT:  ormix-trace:
; TWO:      __ormix_personality: encodingSize=[[TYPE_ENTRY]] typeInfoPtrPtr=attempt:LSDA+{{0x[0-9a-f]+}} typeInfoPtr=&"PluginError"
; TWO-NEXT: __ormix_personality: typeInfo=PluginError
; TWO-NEXT: __ormix_personality: => handler not found
; TWO-NEXT: ormix-trace: warning: two types are named PluginError: the exception's is ormix-plugin.so's, the one attempt's clause names is the executable {{.+}}'s; a type name needs one definition per process (link the executable with -rdynamic, and define type names as comdat linkonce_odr constants: docs/codegen.md section 8, "Type identity")
; TWO-NOT:  ormix-trace:
; TWO:      __ormix_personality: typeInfo=(null)
; TWO-NEXT: __ormix_personality: matching action found
; TWO-NEXT: __ormix_personality: => handler found
; TWO-NOT:  ormix-trace:
; TWO:      __ormix_raise: ===> raise (name=PluginError, msg=in plugin, params=[1,2,3])
; TWO-NOT:  ormix-trace:
; TWO:      __ormix_personality: typeInfo=PluginError
; TWO-NEXT: __ormix_personality: => handler not found
; TWO-NOT:  ormix-trace:
; TWO:      __ormix_uncaught_exception: end of stack
; TWO-NOT:  ormix-trace:

; SAME-NOT:  ormix-trace:
; SAME:      __ormix_personality: lsda=mid_table:LSDA
; SAME:      __ormix_personality: encodingSize=4 typeInfoPtrPtr=mid_table:LSDA+{{0x[0-9a-f]+}} typeInfoPtr=&"ValueError"
; SAME-NEXT: __ormix_personality: typeInfo=ValueError
; SAME-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; SAME:      __ormix_personality: matching action found
; SAME-NEXT: __ormix_personality: => handler found
; SAME-NEXT: ormix-trace: warning: two types are named ValueError, both the executable {{.+}}'s: the exception's and the one mid_table's clause names; a type name needs one definition per process (link the executable with -rdynamic, and define type names as comdat linkonce_odr constants: docs/codegen.md section 8, "Type identity")
; SAME-NOT:  ormix-trace:

; ONE-OUT:      caught PluginError: in plugin (1, 2, 3)
; ONE-OUT-NEXT: caught PluginError: in plugin (1, 2, 3)
; ONE-OUT-EMPTY:
; ONE-NOT:  ormix-trace:
; ONE:      __ormix_personality: typeInfo=PluginError
; ONE-NEXT: __ormix_personality: matching action found
; ONE-NOT:  ormix-trace:
