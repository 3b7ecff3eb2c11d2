; A module that type-identity.ll loads with dlopen: plugin_fail raises a
; PluginError, its name defined as the guide says (a linkonce_odr constant
; in a comdat of its own), so that it is the program's PluginError if the
; program exports one.
target triple = "x86_64-pc-linux-gnu"

%ormix_exception = type { i8*, i8*, i32, i32, i8*, i8*, [3 x i64] }

declare void @__ormix_raise(%ormix_exception*) noreturn

$PluginError = comdat any
@PluginError = linkonce_odr constant [12 x i8] c"PluginError\00", comdat

@file = private unnamed_addr constant [10 x i8] c"plugin.om\00"
@msg = private unnamed_addr constant [10 x i8] c"in plugin\00"
@exn = private constant %ormix_exception {
  i8* getelementptr ([12 x i8], [12 x i8]* @PluginError, i32 0, i32 0),
  i8* getelementptr ([10 x i8], [10 x i8]* @file, i32 0, i32 0), i32 4, i32 2, i8* null,
  i8* getelementptr ([10 x i8], [10 x i8]* @msg, i32 0, i32 0), [3 x i64] [i64 1, i64 2, i64 3] }

define void @plugin_fail() noinline {
  call void @__ormix_raise(%ormix_exception* @exn)
  unreachable
}
