#!/usr/bin/env python3
"""Checks the Markdown documents of this repository.

    python3 scripts/check-docs.py [FILE.md...]

Without arguments it checks README.md and every docs/*.md of the repository
that holds this script; with arguments, the files given. Two rules:

1. Every relative link resolves. In [text](target), ![alt](target) and
   reference definitions "[label]: target", a target with a scheme (http:,
   https:, mailto:, ...) is not checked. Otherwise the file it names (what
   comes before any "#"), relative to the document's directory (or to the
   repository root when it begins with "/"), must exist, and a "#anchor"
   (alone, for the same document, or after a .md file) must be the anchor of
   a heading of that document, made as GitHub makes it: the heading text
   lower-cased, every character other than a letter, digit, space, hyphen or
   underscore removed, spaces turned into hyphens, and -1, -2, ... added to
   repeats (the id or name of an HTML element counts as an anchor too). An
   empty target is a fault. Links in code blocks and inline code spans are
   not looked at.

2. A line outside code blocks that begins with "#" (after its indentation,
   so in a list item's continuation lines too) must be a heading: one to six
   "#" and a space, with a blank line (or the start of the file) before it.
   Right after a line of text it still renders as a heading, splitting the
   paragraph and any code span that runs across it.

Code blocks are fenced (``` or ~~~; a fence never closed is a fault, as the
rest of the document would render as code) or indented: a line indented by
4 or more columns more than the text of the list item it belongs to (0
outside lists), when it does not continue a paragraph. A list item's text
begins after its marker ("- ", "1. ") and the item lasts until a line
indented less than that after a blank line (or another block). So inside
"- item" a code block is indented by 6, as in README.md.

Each fault is printed as "FILE:LINE: what is wrong"; the exit status is 1
when there is any, 0 otherwise, after one summary line.
"""

import difflib
import os
import re
import sys
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

FENCE = re.compile(r" *(`{3,}|~{3,})(.*)$")
LIST_ITEM = re.compile(r"( *)([-*+]|(\d{1,9})[.)])( +|$)")
THEMATIC_BREAK = re.compile(r" {0,3}([-*_])( *\1){2,} *$")
SETEXT_UNDERLINE = re.compile(r" {0,3}(=+|-+) *$")
ATX_HEADING = re.compile(r"(#{1,6}) (.*)$")
HTML_ID = re.compile(r"<[A-Za-z][^>]*\s(?:id|name)\s*=\s*[\"']([^\"']+)[\"']")
# [text](target "title") and ![alt](target); the text may hold one level of
# brackets and run over lines, the target may be written <like this>.
LINK = re.compile(
    r"!?\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\(\s*"
    r"(<[^<>\n]*>|[^\s()<>]*(?:\([^\s()]*\)[^\s()<>]*)*)"
    r"(?:\s+(?:\"[^\"]*\"|'[^']*'|\([^()]*\)))?\s*\)"
)
REFERENCE_DEFINITION = re.compile(r" {0,3}\[([^\]^][^\]]*)\]:[ \t]*(\S+)")
SCHEME = re.compile(r"[A-Za-z][A-Za-z0-9+.-]*:")
ASCII_PUNCTUATION = set("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")


class Document:
    """A Markdown file split into lines of text, headings and code."""

    def __init__(self, path):
        self.path = path
        with open(path, encoding="utf-8", errors="replace") as f:
            self.lines = [line.rstrip("\n").expandtabs(4) for line in f]
        self.faults = []  # (line number, message) of rule 2
        self.headings = []  # heading texts, in order
        self.ids = set()  # ids and names of HTML elements
        self.segments = []  # (first line number, text) of inline content
        self._classify()
        self.anchors = set(self.ids)
        seen = {}
        for text in self.headings:
            slug = heading_anchor(text)
            if slug in seen:
                seen[slug] += 1
                self.anchors.add("%s-%d" % (slug, seen[slug]))
            else:
                seen[slug] = 0
                self.anchors.add(slug)

    def _classify(self):
        fence = None  # the opening fence of the open fenced block
        fence_line = 0
        in_paragraph = False  # the line before is text a line may continue
        paragraph = []  # the lines of that paragraph, for a setext heading
        columns = []  # where the text of each open list item begins
        previous_blank = True
        segment = None  # [first line number, lines] of the current inline run

        def end_segment():
            nonlocal segment
            if segment:
                self.segments.append((segment[0], "\n".join(segment[1])))
            segment = None

        for number, line in enumerate(self.lines, 1):
            stripped = line.strip()
            indent = len(line) - len(line.lstrip(" "))
            blank_before = previous_blank
            previous_blank = not stripped
            if fence:
                closing = FENCE.match(line)
                if (closing and closing.group(1)[0] == fence[0]
                        and len(closing.group(1)) >= len(fence)
                        and not closing.group(2).strip()):
                    fence = None
                continue
            if not stripped:
                in_paragraph = False
                end_segment()
                continue
            if not in_paragraph:
                while columns and indent < columns[-1]:
                    columns.pop()
            base = columns[-1] if columns else 0
            if not in_paragraph and indent >= base + 4:
                end_segment()  # an indented code line
                continue
            opening = FENCE.match(line)
            if opening and not (opening.group(1)[0] == "`" and "`" in opening.group(2)):
                fence, fence_line = opening.group(1), number
                in_paragraph = False
                end_segment()
                continue
            if stripped.startswith("#"):
                heading = ATX_HEADING.match(stripped)
                if not heading:
                    self.faults.append((number, "line begins with '#' but is no heading "
                                        "(a heading is one to six '#' and a space)"))
                elif in_paragraph and indent >= base + 4:
                    self.faults.append((number, "line continuing a paragraph begins with '#': "
                                        "rewrap the text so that no line begins with '#'"))
                else:
                    if not blank_before:
                        self.faults.append((number, "line beginning with '#' right after "
                                            "another line renders as a heading: put a blank "
                                            "line before a heading, or rewrap the text so that "
                                            "no line begins with '#'"))
                    self.headings.append(re.sub(r"(^| +)#+ *$", "", heading.group(2)).strip())
                    in_paragraph = False
                    end_segment()
                    segment = [number, [line]]
                    end_segment()
                    continue
            if in_paragraph and SETEXT_UNDERLINE.match(line) and indent < base + 4:
                self.headings.append(" ".join(text.strip() for text in paragraph))
                in_paragraph = False
                end_segment()
                continue
            if THEMATIC_BREAK.match(line) and indent < base + 4:
                in_paragraph = False
                end_segment()
                continue
            item = LIST_ITEM.match(line)
            if item and indent < base + 4 and not (
                    in_paragraph and (item.group(3) not in (None, "1") or not item.group(4))):
                while columns and columns[-1] > indent:
                    columns.pop()
                spaces = len(item.group(4))
                columns.append(indent + len(item.group(2)) + (spaces if 1 <= spaces <= 4 else 1))
                end_segment()
            if not in_paragraph:
                paragraph = []
            paragraph.append(line)
            in_paragraph = True
            self.ids.update(HTML_ID.findall(line))
            if segment is None:
                segment = [number, []]
            segment[1].append(line)
        end_segment()
        if fence:
            self.faults.append((fence_line, "code block fence %s is never closed: the rest "
                                "of the document renders as code" % fence))


def heading_anchor(text):
    """The anchor GitHub gives a heading of this text."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)  # a link counts by its text
    text = re.sub(r"[^\w\- ]", "", text.lower())
    return text.replace(" ", "-")


def mask_code_spans(text):
    """The text with inline code spans blanked out and each backslash escape
    made two placeholder characters, so that neither reads as link syntax.

    The result has the same length and line breaks, so that an offset in it
    is an offset in the text."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "\\" and i + 1 < n and text[i + 1] in ASCII_PUNCTUATION:
            out.append("\x01\x01")  # no link syntax, but kept in a target
            i += 2
        elif c == "`":
            j = i
            while j < n and text[j] == "`":
                j += 1
            end = None
            k = j
            while True:
                k = text.find("`", k)
                if k < 0:
                    break
                e = k
                while e < n and text[e] == "`":
                    e += 1
                if e - k == j - i:
                    end = e
                    break
                k = e
            if end is None:  # an unmatched run of backticks is literal text
                out.append(text[i:j])
                i = j
            else:
                out.append(re.sub(r"[^\n]", " ", text[i:end]))
                i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def links(document):
    """(line number, target) of every link of the document."""
    found = []
    for first, text in document.segments:
        masked = mask_code_spans(text)
        for m in LINK.finditer(masked):
            target = text[m.start(2):m.end(2)]
            if target.startswith("<"):
                target = target[1:-1]
            found.append((first + masked.count("\n", 0, m.start()), target))
        offset = 0
        for line in masked.split("\n"):
            m = REFERENCE_DEFINITION.match(line)
            if m:
                target = text[offset + m.start(2):offset + m.end(2)]
                found.append((first + masked.count("\n", 0, offset), target.strip("<>")))
            offset += len(line) + 1
    return found


class Checker:
    def __init__(self):
        self.documents = {}  # parsed documents by absolute path
        self.faults = 0
        self.links = 0

    def document(self, path):
        path = os.path.abspath(path)
        if path not in self.documents:
            self.documents[path] = Document(path)
        return self.documents[path]

    def check(self, path, name):
        """Prints the faults of one document in the order of its lines."""
        document = self.document(path)
        faults = list(document.faults)
        for number, target in links(document):
            self.links += 1
            message = self.link_fault(document, target)
            if message:
                faults.append((number, message))
        for number, message in sorted(faults, key=lambda fault: fault[0]):
            print("%s:%d: %s" % (name, number, message), file=sys.stderr)
        self.faults += len(faults)

    def link_fault(self, document, target):
        """What is wrong with a link of the document to target, or None."""
        target = re.sub(r"\\(.)", r"\1", target)
        if not target:
            return "link with an empty target"
        if SCHEME.match(target) or target.startswith("//"):
            return None
        file_name, _, anchor = target.partition("#")
        file_name = urllib.parse.unquote(file_name.split("?")[0])
        anchor = urllib.parse.unquote(anchor)
        linked = document
        if file_name:
            if file_name.startswith("/"):
                path = os.path.join(ROOT, file_name.lstrip("/"))
            else:
                path = os.path.join(os.path.dirname(document.path), file_name)
            if not os.path.exists(path):
                return "link to '%s': no such file or directory" % target
            if not (anchor and os.path.isfile(path)
                    and path.lower().endswith((".md", ".markdown"))):
                return None
            linked = self.document(path)
        if not anchor or anchor in linked.anchors:
            return None
        where = "this document" if linked is document else file_name
        hint = difflib.get_close_matches(anchor, sorted(linked.anchors), 1)
        return "link to '%s': no heading of %s has the anchor '#%s'%s" % (
            target, where, anchor, " (did you mean '#%s'?)" % hint[0] if hint else "")


def main(arguments):
    if any(a.startswith("-") for a in arguments):
        print("usage: check-docs.py [FILE.md...]", file=sys.stderr)
        return 2
    checker = Checker()
    if arguments:
        files = [(path, path) for path in arguments]
    else:
        docs = os.path.join(ROOT, "docs")
        names = ["README.md"] + sorted(
            "docs/" + f for f in (os.listdir(docs) if os.path.isdir(docs) else [])
            if f.endswith(".md"))
        files = [(os.path.join(ROOT, name), name) for name in names]
    for path, name in files:
        try:
            checker.check(path, name)
        except OSError as e:
            print("%s: cannot read it (%s)" % (name, e.strerror), file=sys.stderr)
            checker.faults += 1
    summary = "check-docs: %d document%s, %d link%s: " % (
        len(files), "" if len(files) == 1 else "s", checker.links,
        "" if checker.links == 1 else "s")
    if checker.faults:
        print(summary + "%d fault%s" % (checker.faults, "" if checker.faults == 1 else "s"),
              file=sys.stderr)
        return 1
    print(summary + "no fault")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
