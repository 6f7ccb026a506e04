#!/usr/bin/env python3
"""Writes the manual page of lumo-debug from its --help text, so that the two never differ.

The text is: "Usage:" lines, a paragraph of description, then "Options:" and one line per option
("  --name VALUE   what it does", longer descriptions continue on indented lines).

usage: help_to_man.py EXECUTABLE OUTPUT"""
import datetime
import re
import subprocess
import sys

OPTION = re.compile(r"^\s+(--\S+(?: \S+)?)\s{2,}(.*)$")


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def sections(help_text):
    usage, description, options = [], [], []
    part = usage
    for line in help_text.splitlines():
        if line.startswith("Options:"):
            part = options
        elif part is usage and not line.strip() and usage:
            part = description
        elif part is options:
            match = OPTION.match(line)
            if match:
                options.append([match.group(1), match.group(2)])
            elif line.strip() and options:
                options[-1][1] += " " + line.strip()
        elif line.strip():
            part.append(line)
    return usage, description, options


def synopsis(usage):
    commands = []
    for line in usage:
        line = re.sub(r"^Usage:\s*", "", line).strip()
        if line.startswith("lumo-debug"):
            commands.append(line)
        elif commands:
            commands[-1] += " " + line
    return [".SY lumo-debug\n" + roff(command[len("lumo-debug"):].strip()) + "\n.YS" for command in commands]


def page(executable):
    help_text = subprocess.run([executable, "--help"], capture_output=True, text=True, check=True).stdout
    version = subprocess.run([executable, "--version"], capture_output=True, text=True, check=True).stdout.split()[-1]
    usage, description, options = sections(help_text)
    date = datetime.date.today().strftime("%Y-%m-%d")
    lines = [
        f'.TH LUMO-DEBUG 1 "{date}" "lumo-debug {version}" "User Commands"',
        ".SH NAME",
        "lumo\\-debug \\- " + roff(" ".join(description).rstrip(".")),
        ".SH SYNOPSIS",
        *synopsis(usage),
        ".SH DESCRIPTION",
        roff(" ".join(description)),
        ".SH OPTIONS",
    ]
    for syntax, text in options:
        name, _, value = syntax.partition(" ")
        lines += [".TP", f"\\fB{roff(name)}\\fR" + (f" \\fI{roff(value)}\\fR" if value else ""), roff(text)]
    return "\n".join(lines) + "\n"


def main():
    executable, output = sys.argv[1:]
    with open(output, "w", encoding="utf-8") as file:
        file.write(page(executable))


if __name__ == "__main__":
    main()
