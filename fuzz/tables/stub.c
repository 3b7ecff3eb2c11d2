/* The library the template program links: the names it takes from
 * libormix_support, and a type name of another module.  Never run. */
void __ormix_raise(void *exn) { (void)exn; }
void __ormix_reraise(void) {}
int __ormix_personality(void) { return 0; }
void work(int n) { (void)n; }
const char ExternalError[14] = "ExternalError";
