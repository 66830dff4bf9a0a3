#!/usr/bin/env python3
"""Installs the build into a temporary root with DESTDIR and checks that the
installed programs work from there: found data, private helper, desktop files
that the freedesktop validators accept, and a clear error without the lexicon."""
import argparse
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile

APP_ID = "app.vibeloom.Vibeloom"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(args, env=None, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, env=env, **kwargs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--generate", required=True)
    options = parser.parse_args()

    # Outside the build folder: installed programs must not fall back on the sources.
    with tempfile.TemporaryDirectory(prefix="vibeloom-install-") as top:
        root = os.path.join(top, "root")
        home = os.path.join(top, "home")
        os.makedirs(home)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
        installed = run([options.cmake, "--install", options.build, "--prefix", "/usr"],
                        env=dict(env, DESTDIR=root))
        if installed.returncode != 0:
            print(installed.stdout, installed.stderr)
            return 1
        usr = os.path.join(root, "usr")
        cli = os.path.join(usr, "bin", "vibeloom-cli")
        lexicon = os.path.join(usr, "share", "vibeloom", "vader_lexicon.txt")

        for relative in ["bin/vibeloom", "bin/vibeloom-cli",
                         "libexec/vibeloom/vibeloom-storypack-renderer",
                         "share/vibeloom/vader_lexicon.txt", "share/vibeloom/vader_lexicon.LICENSE",
                         "share/man/man1/vibeloom-cli.1.gz", "share/man/man1/vibeloom.1.gz",
                         f"share/applications/{APP_ID}.desktop",
                         f"share/metainfo/{APP_ID}.metainfo.xml",
                         f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
                         f"share/icons/hicolor/256x256/apps/{APP_ID}.png",
                         "share/doc/vibeloom/copyright"]:
            check(os.path.exists(os.path.join(usr, relative)), f"installed {relative}")

        for tool, args in [("desktop-file-validate", [f"share/applications/{APP_ID}.desktop"]),
                           ("appstreamcli", ["validate", "--no-net",
                                             f"share/metainfo/{APP_ID}.metainfo.xml"])]:
            if shutil.which(tool) is None:
                check(False, f"{tool} is installed (scripts/setup installs it)")
                continue
            result = run([tool] + [a if a.startswith("-") or a == "validate" else os.path.join(usr, a)
                                   for a in args])
            check(result.returncode == 0, f"{tool} accepts the file:\n{result.stdout}{result.stderr}")

        if shutil.which("groff"):
            with gzip.open(os.path.join(usr, "share/man/man1/vibeloom-cli.1.gz"), "rt") as source:
                page = run(["groff", "-man", "-Tutf8", "-ww", "-z"], input=source.read())
            check(page.returncode == 0 and not page.stderr.strip(),
                  f"the manual page formats without warnings:\n{page.stderr}")

        version = run([os.path.join(usr, "bin", "vibeloom"), "--version"], env=env)
        check(version.returncode == 0 and version.stdout.startswith("vibeloom "),
              f"vibeloom --version without a display: {version.stdout}{version.stderr}")

        usage = run([cli, "--help"], env=env)
        check(usage.returncode == 0 and lexicon in usage.stdout,
              f"--help names the lexicon this installation reads ({lexicon}):\n{usage.stdout}")

        demo = run([cli, "stats", "-1", "--json"], env=env)
        check(demo.returncode == 0, f"installed stats -1 --json: {demo.stderr}")
        from_build = run([os.path.join(options.build, "cli", "vibeloom-cli"), "stats", "-1", "--json"],
                         env=env)
        check(demo.stdout == from_build.stdout, "installed and built programs give the same statistics")

        database = os.path.join(top, "chat.db")
        generated = run([options.generate, "--out", database, "--messages", "6000", "--chats", "6",
                         "--group-share", "1"])
        if generated.returncode != 0:
            print(generated.stderr)
            return 1
        chats = json.loads(run([cli, "--db", database, "chats", "--json"], env=env).stdout)
        check(len(chats) > 0, "the generated history has group chats")
        chat_id = str(chats[0]["id"]) if chats else "1"
        prompts = run([cli, "--db", database, "profiles", chat_id, "--prompt-only", "--json"], env=env)
        check(prompts.returncode == 0 and len(json.loads(prompts.stdout or "[]")) > 0,
              f"installed profiles --prompt-only: {prompts.stderr}")

        pack = os.path.join(top, "pack")
        story = run([cli, "storypack", "-1", "--out", pack], env=env)
        check(story.returncode == 0 and len(story.stdout.splitlines()) == 8,
              f"installed storypack finds its renderer: {story.stderr}")

        os.remove(lexicon)
        missing = run([cli, "--db", database, "profiles", chat_id, "--prompt-only"], env=env)
        check(missing.returncode == 1 and lexicon in missing.stderr and missing.stdout == "",
              f"a missing lexicon is an error naming it: {missing.returncode} {missing.stderr}")

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all install checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
