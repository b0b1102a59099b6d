"""A script that sets RESTART and ends: the program is started once more, with the platform
options it was started with and without the script and its arguments, so the new program
opens as it does without a script and stays.

    restart_test.py QOR-PROGRAM LIBRARY WORK

The test makes itself the child subreaper, so the program started again becomes its child
when the first program ends; it reads that program's arguments and ends it. The script
deletes its own file, so that a program started again with the script cannot run it (and
restart) once more.
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36
READY = "QOR is ready. To run a script, start qor with the script file and its arguments."
SCRIPT = """[MACRO main]
WRITELOG 'restart script ran with $#ARGV'
NEW FILE f
f DELETE '$@WINDOWSTEMPDIR/case.qor'
@RESTART := SET 1
"""
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL: " + what, flush=True)


def children():
    """The processes whose parent is this test."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == os.getpid():
            found.append(int(name))
    return found


def arguments_of(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
            return [word.decode() for word in cmdline.read().split(b"\0")[:-1]]
    except OSError:
        return []


def read(path):
    with open(path, encoding="utf-8", errors="replace") as file:
        return file.read()


def main():
    qor, library, work = sys.argv[1:4]
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("prctl: " + os.strerror(ctypes.get_errno()))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    root = os.path.join(work, "root")
    temp = os.path.join(work, "tmp")
    os.makedirs(root)
    os.makedirs(temp)
    shutil.copy(library, root)
    script = os.path.join(temp, "case.qor")
    with open(script, "w") as file:
        file.write(SCRIPT)
    output = os.path.join(work, "out.txt")
    env = dict(os.environ, QOR_ROOT=root, TMPDIR=temp, QT_QPA_PLATFORM="offscreen", QOR_MSGBOX_ANSWER="")

    with open(output, "w") as out:
        first = subprocess.Popen([qor, "-platform", "offscreen", script, "one", "two"], stdout=out,
                                 stderr=subprocess.STDOUT, env=env)
        try:
            status = first.wait(timeout=60)
        except subprocess.TimeoutExpired:
            first.kill()
            status = first.wait()
            check(False, "the first program did not end")
    check(status == 0, "the first program's exit status %s" % status)

    # The first program started the next one before it ended: it is our child now.
    restarted = children()
    check(len(restarted) == 1, "one program started again, found %d" % len(restarted))
    for pid in restarted:
        check(arguments_of(pid) == [os.path.realpath(qor), "-platform", "offscreen"],
              "the restarted program's arguments: %s" % arguments_of(pid))
        deadline = time.time() + 60
        ended = False
        while READY not in read(output) and time.time() < deadline:
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                ended = True
                break
            time.sleep(0.1)
        check(not ended, "the restarted program stays open")
        check(READY in read(output), "the restarted program opens without a script")
        if not ended:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
    # Whatever else was started (a restart of a restart) ends with the test.
    for pid in children():
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)

    text = read(output)
    print(text, flush=True)
    check(text.count("restart script ran with one two") == 1, "the script ran once")
    check("did not load" not in text, "no program tried to load the script again")
    shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
