/* peak-rss.c OUTPUT COMMAND [ARGS...]: runs COMMAND and writes its peak
 * resident memory in KiB (the kernel's ru_maxrss of the child) to OUTPUT;
 * exits as COMMAND did.  The benchmark launches every measured command
 * through it: a process forked from the benchmark's Python would start
 * with Python's resident memory as its peak. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) {
    fputs("usage: peak-rss OUTPUT COMMAND [ARGS...]\n", stderr);
    return 2;
  }
  const pid_t pid = fork();
  if (pid < 0)
    return 127;
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid)
    return 127;
  FILE *out = fopen(argv[1], "w");
  if (out == NULL)
    return 127;
  fprintf(out, "%ld\n", usage.ru_maxrss);
  fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
