"""Checks that the user's guide shows what its snippets hold.

Every ```qor block of docs/guide/*.md must appear, line for line, in the snippet file named by
the comment <!-- snippet: NAME --> above it, and every ```output block must be the whole
output file NAME.out of the snippet named last. A block without a snippet fails, and so does
a snippet file that no chapter shows or a link to a file of the guide that is not there.
"""
import pathlib
import re
import sys

guide = pathlib.Path(sys.argv[1])
snippets = guide / "snippets"
failures = []
shown = set()
block = re.compile(r"^```(\w*)\n(.*?)^```\n", re.M | re.S)
marker = re.compile(r"<!-- snippet: ([\w-]+) -->")
link = re.compile(r"\]\(([^)#:]+)(#[^)]*)?\)")

for chapter in sorted(guide.glob("*.md")):
    text = chapter.read_text(encoding="utf-8")
    for target in link.findall(text):
        if not (guide / target[0]).exists():
            failures.append(f"{chapter.name}: a link to {target[0]}, which is not there")
    for match in block.finditer(text):
        kind, body = match.group(1), match.group(2)
        if kind not in ("qor", "output"):
            continue
        names = marker.findall(text, 0, match.start())
        if not names:
            failures.append(f"{chapter.name}: a {kind} block without a snippet comment")
            continue
        name = names[-1]
        shown.add(name)
        if kind == "qor":
            source = snippets / f"{name}.qor"
            if not source.exists():
                failures.append(f"{chapter.name}: snippet {name}.qor is missing")
            elif body not in source.read_text(encoding="utf-8"):
                failures.append(f"{chapter.name}: a block differs from {name}.qor:\n{body}")
        else:
            output = snippets / f"{name}.out"
            if not output.exists() or output.read_text(encoding="utf-8") != body:
                failures.append(f"{chapter.name}: the output block differs from {name}.out:\n{body}")

for source in sorted(snippets.glob("*.qor")):
    if source.stem not in shown:
        failures.append(f"snippet {source.name} is shown by no chapter")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
