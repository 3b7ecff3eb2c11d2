; Addresses in a module that the program loads with dlopen are named in that
; module (MODULE!name), whether the exception stays in the module or comes
; out of it into main; after dlclose, main's own names still resolve.
;
; REQUIRES: ormix-trace
; RUN: rm -rf %t.dir && mkdir %t.dir
; RUN: %ormixcc %S/Inputs/plugin.ll -o %t.dir/ormix-plugin.so -shared -fPIC -O1
; RUN: %ormixcc %s -o %t -O1
; RUN: %expect-exit 0 %ormix-trace -- %t %t.dir/ormix-plugin.so > %t.out 2> %t.err
; RUN: FileCheck %s --check-prefix=OUT --match-full-lines < %t.out
; RUN: FileCheck %s --check-prefix=ERR -DTYPE_ENTRY=%{type_entry_size} --match-full-lines < %t.err

@PluginCatch = private unnamed_addr constant [13 x i8] c"plugin_catch\00"
@PluginPass = private unnamed_addr constant [12 x i8] c"plugin_pass\00"
@ValueError = private unnamed_addr constant [11 x i8] c"ValueError\00"
@Msg = private unnamed_addr constant [12 x i8] c"after close\00"
@File = private unnamed_addr constant [8 x i8] c"main.om\00"

declare i8* @dlopen(i8*, i32)
declare i8* @dlsym(i8*, i8*)
declare i32 @dlclose(i8*)

define void @raise_value_error() noinline {
  call void @ormix_throw(i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0),
                         i8* getelementptr ([12 x i8], [12 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([8 x i8], [8 x i8]* @File, i32 0, i32 0),
                         i32 9, i32 1, i64 0, i64 0, i64 0)
  unreachable
}

define i32 @main(i32 %argc, i8** %argv) personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  %arg1 = getelementptr i8*, i8** %argv, i64 1
  %path = load i8*, i8** %arg1
  %module = call i8* @dlopen(i8* %path, i32 2)   ; RTLD_NOW
  %catch.fn = call i8* @dlsym(i8* %module, i8* getelementptr ([13 x i8], [13 x i8]* @PluginCatch, i32 0, i32 0))
  %catch = bitcast i8* %catch.fn to void ()*
  call void %catch()
  %pass.fn = call i8* @dlsym(i8* %module, i8* getelementptr ([12 x i8], [12 x i8]* @PluginPass, i32 0, i32 0))
  %pass = bitcast i8* %pass.fn to void ()*
  invoke void %pass() to label %unexpected unwind label %from.plugin
from.plugin:
  %lp1 = landingpad { i8*, i8* } catch i8* null
  %payload1 = extractvalue { i8*, i8* } %lp1, 1
  call void @ormix_print_caught(i8* %payload1)
  call i32 @dlclose(i8* %module)
  invoke void @raise_value_error() to label %unexpected unwind label %after.close
after.close:
  %lp2 = landingpad { i8*, i8* } catch i8* getelementptr ([11 x i8], [11 x i8]* @ValueError, i32 0, i32 0)
  %payload2 = extractvalue { i8*, i8* } %lp2, 1
  call void @ormix_print_caught(i8* %payload2)
  ret i32 0
unexpected:
  ret i32 1
}

; OUT:      caught PluginError: in plugin (1, 2, 3)
; OUT-NEXT: cleanup in plugin
; OUT-NEXT: caught PluginError: in plugin (1, 2, 3)
; OUT-NEXT: caught ValueError: after close (0, 0, 0)
; OUT-EMPTY:

; Caught inside the module.
; ERR:      __ormix_raise: ===> raise (name=PluginError, msg=in plugin, params=[1,2,3])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ:libormix_support\.so[.0-9]*!.+]], context=[stack])
; ERR-NEXT: __ormix_personality: => exception name=PluginError
; ERR-NEXT: __ormix_personality: lsda=ormix-plugin.so!plugin_catch:LSDA
; ERR-NEXT: __ormix_personality: => pc=ormix-plugin.so!plugin_catch+[[PC:0x[0-9a-f]+]] (ormix-plugin.so!plugin_catch+[[PC]])
; ERR-NEXT: __ormix_personality: classInfo=ormix-plugin.so!plugin_catch:LSDA+[[CI:0x[0-9a-f]+]]
; ERR-NEXT: __ormix_personality: call site (start=ormix-plugin.so!plugin_catch+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=ormix-plugin.so!plugin_catch+{{0x[0-9a-f]+}}, actionValue=1)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: actionEntry=ormix-plugin.so!plugin_catch:LSDA+{{0x[0-9a-f]+}}
; ERR-NEXT: __ormix_personality: typeInfoOffset=0x1 actionOffset=(nil)
; ERR-NEXT: __ormix_personality: encodingSize=[[TYPE_ENTRY]] typeInfoPtrPtr=ormix-plugin.so!plugin_catch:LSDA+[[CI]] typeInfoPtr=ormix-plugin.so!&"PluginError"
; ERR-NEXT: __ormix_personality: typeInfo=PluginError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found
; ERR:      __ormix_personality: => jumping to landing pad

; From the module's cleanup pad out to main's catch-all.
; ERR-NEXT: __ormix_raise: ===> raise (name=PluginError, msg=in plugin, params=[1,2,3])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context=[stack])
; ERR-NEXT: __ormix_personality: => exception name=PluginError
; ERR-NEXT: __ormix_personality: lsda=ormix-plugin.so!plugin_pass:LSDA
; ERR-NEXT: __ormix_personality: => pc=ormix-plugin.so!plugin_pass+[[PC:0x[0-9a-f]+]] (ormix-plugin.so!plugin_pass+[[PC]])
; ERR-NEXT: __ormix_personality: call site (start=ormix-plugin.so!plugin_pass+{{0x[0-9a-f]+}}, len={{[0-9]+}}, landingPad=ormix-plugin.so!plugin_pass+{{0x[0-9a-f]+}}, actionValue=0)
; ERR-NEXT: __ormix_personality: => call site matches pc
; ERR-NEXT: __ormix_personality: => handler not found
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context=[stack])
; ERR-NEXT: __ormix_personality: => exception name=PluginError
; ERR-NEXT: __ormix_personality: lsda=main:LSDA
; ERR-NEXT: __ormix_personality: => pc=main+[[PC:0x[0-9a-f]+]] (main+[[PC]])
; ERR:      __ormix_personality: encodingSize=[[TYPE_ENTRY]] typeInfoPtrPtr=main:LSDA+{{0x[0-9a-f]+}} typeInfoPtr=(nil)
; ERR-NEXT: __ormix_personality: typeInfo=(null)
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found
; ERR:      __ormix_personality: lsda=ormix-plugin.so!plugin_pass:LSDA
; ERR:      __ormix_personality: => jumping to landing pad
; ERR-NEXT: __ormix_reraise: ===> resume
; ERR:      __ormix_personality: ===> entry (actions = cleanup handler; class=4f524d584f524d58; object=[[OBJ]], context=[stack])
; ERR-NEXT: __ormix_personality: => exception name=PluginError
; ERR-NEXT: __ormix_personality: lsda=main:LSDA
; ERR:      __ormix_personality: => jumping to landing pad

; After dlclose.
; ERR-NEXT: __ormix_raise: ===> raise (name=ValueError, msg=after close, params=[0,0,0])
; ERR-NEXT: __ormix_personality: ===> entry (actions = search; class=4f524d584f524d58; object=[[OBJ]], context=[stack])
; ERR-NEXT: __ormix_personality: => exception name=ValueError
; ERR-NEXT: __ormix_personality: lsda=main:LSDA
; ERR-NEXT: __ormix_personality: => pc=main+[[PC:0x[0-9a-f]+]] (main+[[PC]])
; ERR:      __ormix_personality: encodingSize=[[TYPE_ENTRY]] typeInfoPtrPtr=main:LSDA+{{0x[0-9a-f]+}} typeInfoPtr=&"ValueError"
; ERR-NEXT: __ormix_personality: typeInfo=ValueError
; ERR-NEXT: __ormix_personality: matching action found
; ERR-NEXT: __ormix_personality: => handler found
; ERR:      __ormix_personality: => jumping to landing pad
; ERR-EMPTY:
