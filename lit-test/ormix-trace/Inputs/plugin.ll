; The module that dlopen.ll loads: one function that catches its own
; exception, and one whose exception passes a cleanup pad on its way out to
; the caller.

@PluginError = private unnamed_addr constant [12 x i8] c"PluginError\00"
@Msg = private unnamed_addr constant [10 x i8] c"in plugin\00"
@File = private unnamed_addr constant [10 x i8] c"plugin.om\00"
@Fmt.cleanup = private unnamed_addr constant [19 x i8] c"cleanup in plugin\0A\00"

define void @plugin_raise() noinline {
  call void @ormix_throw(i8* getelementptr ([12 x i8], [12 x i8]* @PluginError, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @Msg, i32 0, i32 0),
                         i8* getelementptr ([10 x i8], [10 x i8]* @File, i32 0, i32 0),
                         i32 3, i32 4, i64 1, i64 2, i64 3)
  unreachable
}

define void @plugin_catch() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @plugin_raise() to label %ok unwind label %lpad
ok:
  ret void
lpad:
  %lp = landingpad { i8*, i8* } catch i8* getelementptr ([12 x i8], [12 x i8]* @PluginError, i32 0, i32 0)
  %payload = extractvalue { i8*, i8* } %lp, 1
  call void @ormix_print_caught(i8* %payload)
  ret void
}

define void @plugin_pass() noinline personality i8* bitcast (i32 (...)* @__ormix_personality to i8*) {
  invoke void @plugin_raise() to label %ok unwind label %cleanup
ok:
  ret void
cleanup:
  %lp = landingpad { i8*, i8* } cleanup
  call i32 (i8*, ...) @printf(i8* getelementptr ([19 x i8], [19 x i8]* @Fmt.cleanup, i32 0, i32 0))
  call void @__ormix_reraise()
  unreachable
}
