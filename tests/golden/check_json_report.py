#!/usr/bin/env python3
"""Checks a report for programs: it validates against the schema and agrees
with the text report of the same run clip by clip (each clip's list line is
there, each clip not synced has its reason in the reasons section, the counts
are the summary's); for tandrel sequence the same for every clip item.

Usage: check_json_report.py SCHEMA JSON [TEXT_REPORT]
"""
import json
import re
import sys

import jsonschema


def summary_count(text, pattern):
    found = re.search(pattern, text, re.MULTILINE)
    return int(found.group(1)) if found else 0


def reasons_section(text):
    start = text.find("\nWhy clips were not synced:\n")
    if start < 0:
        return []
    end = text.find("\n\n", start + 1)
    return text[start + 1:end].split("\n")[1:]


def check_sequence_agreement(report, text):
    problems = []
    lines = set(text.split("\n"))
    reasons = set(reasons_section(text))
    counts = report["counts"]
    if counts["synced"] != summary_count(text, r"^Found audio for (\d+) clips$"):
        problems.append("synced count differs from the summary")
    if counts["not_synced"] != summary_count(text, r"^Could not find audio for (\d+) clips$"):
        problems.append("not_synced count differs from the summary")
    if counts["clipitems"] != len(report["clipitems"]):
        problems.append("clipitems count differs from the clip items listed")
    for clipitem in report["clipitems"]:
        if clipitem["line"] not in lines:
            problems.append("no line in the text report for %r" % clipitem["name"])
        if clipitem["outcome"] not in ("synced", "previously_synced"):
            wanted = '%s "%s" in sequence "%s": %s' % (
                clipitem["timecode"], clipitem["name"], clipitem["sequence"],
                clipitem["reason"]["text"])
            if wanted not in reasons:
                problems.append("no reason in the text report for %r at %s" %
                                (clipitem["name"], clipitem["timecode"]))
    return problems


def check_agreement(report, text):
    if report["command"] == "sequence":
        return check_sequence_agreement(report, text)
    problems = []
    lines = set(text.split("\n"))
    reasons = set(reasons_section(text))
    counts = report["counts"]
    if counts["synced"] != summary_count(text, r"^Found audio for (\d+) clips$"):
        problems.append("synced count differs from the summary")
    if counts["not_synced"] != summary_count(text, r"^Could not find audio for (\d+) clips$"):
        problems.append("not_synced count differs from the summary")
    for clip in report["clips"]:
        if clip["line"] not in lines:
            problems.append("no line in the text report for %r" % clip["name"])
        if clip["outcome"] != "synced":
            wanted = '"%s" in bin "%s": %s' % (clip["name"], clip["bin_path"],
                                               clip["reason"]["text"])
            if wanted not in reasons:
                problems.append("no reason in the text report for %r" % clip["name"])
    return problems


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    with open(argv[2], encoding="utf-8") as f:
        report = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)
    errors = sorted(validator.iter_errors(report), key=lambda e: list(e.path))
    for error in errors:
        print("%s: %s at %s" % (argv[2], error.message, "/".join(map(str, error.path))))
    problems = []
    if len(argv) == 4:
        with open(argv[3], encoding="utf-8") as f:
            problems = check_agreement(report, f.read())
    for problem in problems:
        print("%s: %s" % (argv[2], problem))
    return 1 if errors or problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
