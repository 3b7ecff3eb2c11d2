; The two-types warning names the module of the exception's own type, which
; the audit helper reports at each raise, when other exceptions came
; before: a raise that no search needed to read its type for (a LocalError
; raised and caught), or a C++ throw and catch, which goes through the same
; unwinder entry but is no raise of the library's.  Then, as in
; type-identity.ll, a module loaded with dlopen raises its PluginError and
; attempt's clause names the program's own, another address (the program is
; linked without -rdynamic): the warning must say the exception's is
; ormix-plugin.so's.  The first argument says what comes first: `ormix`,
; `cxx`, or nothing.
;
; REQUIRES: ormix-trace
; RUN: rm -rf %t.dir && mkdir -p %t.dir
; RUN: %{ormix_clang} -c -fPIC %S/Inputs/comdat-plugin.ll -o %t.plugin.o
; RUN: %ormixcc %t.plugin.o -shared -o %t.dir/ormix-plugin.so
; RUN: %{ormix_clang} -c -O2 %S/Inputs/cxx-throw.cpp -o %t.cxx.o
; RUN: %ormixcc %s %t.cxx.o -lstdc++ -o %t
; RUN: %expect-exit 0 %ormix-trace -- %t none %t.dir/ormix-plugin.so > %t.none.out 2> %t.none.err
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.none.out
; RUN: FileCheck %s --check-prefix=TWO --match-full-lines < %t.none.err
; RUN: %expect-exit 0 %ormix-trace -- %t ormix %t.dir/ormix-plugin.so > %t.ormix.out 2> %t.ormix.err
; RUN: FileCheck %s --check-prefixes=LOCAL,OUT --match-full-lines < %t.ormix.out
; RUN: FileCheck %s --check-prefix=TWO --match-full-lines < %t.ormix.err
; RUN: %expect-exit 0 %ormix-trace -- %t cxx %t.dir/ormix-plugin.so > %t.cxx.out 2> %t.cxx.err
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.cxx.out
; RUN: FileCheck %s --check-prefix=TWO --match-full-lines < %t.cxx.err

@PluginError = linkonce_odr constant [12 x i8] c"PluginError\00", comdat
$PluginError = comdat any
@PluginFail = private unnamed_addr constant [12 x i8] c"plugin_fail\00"
@LocalError = private unnamed_addr constant [11 x i8] c"LocalError\00"
@Msg = private unnamed_addr constant [6 x i8] c"first\00"
@File = private unnamed_addr constant [9 x i8] c"first.om\00"
@Ormix = private unnamed_addr constant [6 x i8] c"ormix\00"
@Cxx = private unnamed_addr constant [4 x i8] c"cxx\00"

declare i8* @dlopen(i8*, i32)
declare i8* @dlsym(i8*, i8*)
declare i32 @strcmp(i8*, i8*)
declare void @cxx_throw_and_catch()

define void @local() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @LocalError, i32 0, i32 0),
                         i8* getelementptr ([6 x i8], [6 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([9 x i8], [9 x i8]* @File, i32 0, i32 0),
                         i32 1, i32 0, i64 0, i64 0, i64 0)
  unreachable
}

; Raises a LocalError and catches it with a catch-all: the search compares
; no type name.
define void @first() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @local() to label %done unwind label %all
all:
  %lp = landingpad { i8*, i8* } catch i8* null
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  br label %done
done:
  ret void
}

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
entry:
  %arg1 = getelementptr i8*, i8** %argv, i64 1
  %what = load i8*, i8** %arg1
  %is.ormix = call i32 @strcmp(i8* %what, i8* getelementptr ([6 x i8], [6 x i8]* @Ormix, i32 0, i32 0))
  %ormix = icmp eq i32 %is.ormix, 0
  br i1 %ormix, label %raise.first, label %not.ormix
raise.first:
  call void @first()
  br label %plugin
not.ormix:
  %is.cxx = call i32 @strcmp(i8* %what, i8* getelementptr ([4 x i8], [4 x i8]* @Cxx, i32 0, i32 0))
  %cxx = icmp eq i32 %is.cxx, 0
  br i1 %cxx, label %throw.first, label %plugin
throw.first:
  call void @cxx_throw_and_catch()
  br label %plugin
plugin:
  %arg2 = getelementptr i8*, i8** %argv, i64 2
  %path = load i8*, i8** %arg2
  %module = call i8* @dlopen(i8* %path, i32 1)   ; RTLD_LAZY
  %sym = call i8* @dlsym(i8* %module, i8* getelementptr ([12 x i8], [12 x i8]* @PluginFail, i32 0, i32 0))
  %fail = bitcast i8* %sym to void ()*
  invoke void @attempt(void ()* %fail) to label %done unwind label %all
all:
  %lp = landingpad { i8*, i8* } catch i8* null
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  br label %done
done:
  ret i32 0
}

; LOCAL:    caught LocalError: first (0, 0, 0)
; OUT:      caught PluginError: in plugin (1, 2, 3)
; OUT-EMPTY:

; TWO-NOT:  ormix-trace:
; TWO:      __ormix_raise: ===> raise (name=PluginError, msg=in plugin, params=[1,2,3])
; TWO-NOT:  ormix-trace:
; TWO:      __ormix_personality: => handler not found
; TWO-NEXT: ormix-trace: warning: two types are named PluginError: the exception's is ormix-plugin.so's, the one attempt's clause names is the executable {{.+}}'s; a type name needs one definition per process (link the executable with -rdynamic, and define type names as comdat linkonce_odr constants: docs/codegen.md section 8, "Type identity")
; TWO-NOT:  ormix-trace:
