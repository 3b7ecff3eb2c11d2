; The module flags that turn on BTI and PAC for every function of a module.
!llvm.module.flags = !{!90, !91}
!90 = !{i32 1, !"branch-target-enforcement", i32 1}
!91 = !{i32 1, !"sign-return-address", i32 1}
