#!/usr/bin/env python3
"""Checks the Markdown documents of this repository.

    python3 scripts/check-docs.py [FILE.md...]

Without arguments it checks README.md and every docs/*.md of the repository
that holds this script; with arguments, the files given. Rules 1 and 2 hold
for every document, rules 3 to 6 for the pages of docs/, whose shell commands
are typed from the repository's root, after the README's set-up, page by
page in the order of each page, in one clone:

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

3. A shell function is defined on the page before its first use. A use is
   the name of a function defined (as "name() {" or "function name") in any
   page of docs/, where a command begins: at the start of a line, after
   ; & | ( { ` or $(, or after do, then, else or elif. A function defined
   only on another page, or later on this page, is a fault, reported at its
   first use.

4. A page keeps its files in a data directory of its own: every path
   data/X... in its shell blocks (comments and here-documents included; a
   path that begins with data/, not /data/ or x/data/) has X = STEM, the
   page's file name without .md (docs/input-files.md writes below
   data/input-files/), so that pages run one after another in one clone do
   not meet each other's files.

5. A directory below data/STEM/ is made before it is used: a path
   data/STEM/D/... is used only after an earlier mkdir of the page (of
   data/STEM/D, or of a path below it) made D, and data/STEM/NAME (a file in
   data/STEM/, or NAME itself) only after one made data/STEM/. Only mkdir
   makes a directory (build/simulate --out DIR and velmar++ -o DIR/PREFIX need
   DIR to exist). A variable is followed as far as this: after "d=data/STEM/D"
   (or d="..."), "mkdir -p $d" makes D; a directory made with a variable in
   its name (data/STEM/d$s) stands for every name it may take; a use whose D
   holds a variable or a glob pattern needs data/STEM/ alone. The arguments of
   mkdir and the values of assignments are not uses; nor is what a
   here-document holds (a script that makes its own directories) or a
   comment.

6. No count of what a pipe carries: "| wc" or "| grep -c" (or any grep
   option cluster with c, or --count) prints 0 when a command before it
   failed or was missing, which reads as a result. The command that reads the
   files counts instead, so that a missing file stops it with an error.
   (Counts that awk prints from a pipe are not seen.)

The shell blocks are fenced blocks tagged sh, bash or shell, untagged fenced
blocks and indented blocks; other fenced blocks (text, ...) are not. A
line of a shell block that begins with "velmar++: ", "simulate: " or
"warning: " is a message as a program prints it, not a command, and is not
looked at. Within a block, single- and double-quoted text (an awk or Python
program), comments and here-documents are told apart from the commands as
bash would, so that only commands count for rules 3, 5 and 6.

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

import bisect
import difflib
import os
import re
import sys
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCS = os.path.join(ROOT, "docs")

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
        self.code_blocks = []  # (info string, or None when indented; [(line number, text)])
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
        indented = None  # the indented code block a further code line would continue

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
                else:
                    text = line[min(fence_indent, len(line) - len(line.lstrip(" "))):]
                    self.code_blocks[-1][1].append((number, text))
                continue
            if not stripped:
                in_paragraph = False
                end_segment()
                continue
            continued, indented = indented, None
            if not in_paragraph:
                while columns and indent < columns[-1]:
                    columns.pop()
            base = columns[-1] if columns else 0
            if not in_paragraph and indent >= base + 4:
                end_segment()  # an indented code line
                if continued is None:
                    continued = (None, [])
                    self.code_blocks.append(continued)
                else:  # the blank lines between belong to the block
                    last = continued[1][-1][0]
                    continued[1].extend((n, "") for n in range(last + 1, number))
                continued[1].append((number, line[base + 4:]))
                indented = continued
                continue
            opening = FENCE.match(line)
            if opening and not (opening.group(1)[0] == "`" and "`" in opening.group(2)):
                fence, fence_line, fence_indent = opening.group(1), number, indent
                self.code_blocks.append((opening.group(2).strip(), []))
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


SHELL_TAGS = ("sh", "bash", "shell")
MESSAGE_LINE = re.compile(r"(velmar\+\+|simulate|warning): ")
HEREDOC = re.compile(r"<<(-?)[ \t]*(['\"]?)([A-Za-z_]\w*)\2")
# A word where a command may begin: at the start of a line, or after ; & | ( {
# or `, and after do, then, else and elif there.
COMMAND_WORD = re.compile(r"(?:^|[;&|({`])(?:[ \t]*(?:do|then|else|elif)\b)*[ \t]*([A-Za-z_][\w-]*)",
                          re.M)
FUNCTION_KEYWORD = re.compile(r"(?:^|[;&|({`])(?:[ \t]*(?:do|then|else|elif)\b)*[ \t]*function[ \t]+"
                              r"([A-Za-z_][\w-]*)", re.M)
ASSIGNMENT = re.compile(r"(?:^|(?<=[\s;&|({]))([A-Za-z_]\w*)=(\S*)")
DATA_PATH = re.compile(r"(?<![\w./-])data/([^\s/'\"`;|&<>()]+)(/?)")
PIPE_COUNT = re.compile(r"(?<!\|)\|(?![|&])[ \t]*(wc|grep)\b([^;&|)\n]*)")
SEPARATOR = re.compile(r"[;&|)\n]")
VARIABLE = re.compile(r"(\$\{[^}]*\}|\$\w+)")
EMPTY_PARENTHESES = re.compile(r"[ \t]*\(\s*\)")


class ShellBlock:
    """The text of a shell code block, with the kind of each character: "c"
    code, "Q" a quote mark, "q" quoted text, "x" a comment, "h" the body of a
    here-document."""

    def __init__(self, lines):
        self.numbers = [number for number, _ in lines]
        self.text = "\n".join(text for _, text in lines)
        self.kinds = self._lex(self.text)
        starts, offset = [], 0
        for _, text in lines:
            starts.append(offset)
            offset += len(text) + 1
        self.starts = starts

    @staticmethod
    def _lex(text):
        kinds = []
        contexts = ["top"]  # "top", "sub" (in $( ), with its depth of parentheses) or '"'
        depths = []
        heredocs = []  # (strip tabs, delimiter) of here-documents begun on this line
        i, n = 0, len(text)
        while i < n:
            c = text[i]
            if contexts[-1] == '"':
                if c == "\\" and i + 1 < n:
                    kinds += "qq"
                    i += 2
                elif c == '"':
                    contexts.pop()
                    kinds.append("Q")
                    i += 1
                elif text.startswith("$(", i):
                    contexts.append("sub")
                    depths.append(0)
                    kinds += "cc"
                    i += 2
                else:
                    kinds.append("q")
                    i += 1
                continue
            if c == "\\" and i + 1 < n:
                kinds += "cc"
                i += 2
            elif c == "'":
                end = text.find("'", i + 1)
                end = n - 1 if end < 0 else end
                kinds += "Q" + "q" * (end - i - 1) + ("Q" if end > i else "")
                i = end + 1
            elif c == '"':
                contexts.append('"')
                kinds.append("Q")
                i += 1
            elif c == "#" and (i == 0 or text[i - 1] in " \t\n;&|("):
                end = text.find("\n", i)
                end = n if end < 0 else end
                kinds += "x" * (end - i)
                i = end
            elif text.startswith("$(", i):
                contexts.append("sub")
                depths.append(0)
                kinds += "cc"
                i += 2
            elif HEREDOC.match(text, i) and not text.startswith("<<<", i):
                m = HEREDOC.match(text, i)
                heredocs.append((m.group(1) == "-", m.group(3)))
                kinds += "c" * (m.end() - i)
                i = m.end()
            elif c == "\n" and heredocs:
                kinds.append("c")
                i += 1
                for strip, delimiter in heredocs:
                    while i < n:
                        end = text.find("\n", i)
                        end = n if end < 0 else end
                        line = text[i:end]
                        last = (line.lstrip("\t") if strip else line) == delimiter
                        kinds += ("c" if last else "h") * (end - i) + ("c" if end < n else "")
                        i = end + 1
                        if last:
                            break
                heredocs = []
            else:
                if contexts[-1] == "sub" and c == "(":
                    depths[-1] += 1
                elif contexts[-1] == "sub" and c == ")":
                    if depths[-1]:
                        depths[-1] -= 1
                    else:
                        contexts.pop()
                        depths.pop()
                kinds.append("c")
                i += 1
        return "".join(kinds[:n])

    def view(self, keep):
        """The text with every character of a kind not in keep a blank."""
        return "".join(c if k in keep or c == "\n" else " " for c, k in zip(self.text, self.kinds))

    def line(self, offset):
        """The line number of an offset in the text."""
        return self.numbers[bisect.bisect_right(self.starts, offset) - 1]


def shell_blocks(document):
    """The document's code blocks of shell commands: fenced blocks tagged sh,
    bash or shell, untagged ones, and indented blocks, with each line that is
    a program's message made blank."""
    blocks = []
    for info, lines in document.code_blocks:
        if info and info.split()[0].lower() not in SHELL_TAGS:
            continue
        blocks.append(ShellBlock([(number, "" if MESSAGE_LINE.match(text) else text)
                                  for number, text in lines]))
    return blocks


def function_definitions(block):
    """(offset, name) of every shell function the block defines."""
    code = block.view("c")
    found = [(m.start(1), m.group(1)) for m in FUNCTION_KEYWORD.finditer(code)]
    for m in COMMAND_WORD.finditer(code):
        if EMPTY_PARENTHESES.match(code, m.end()):
            found.append((m.start(1), m.group(1)))
    return sorted(found)


def series(items):
    """'a', 'a and b', 'a, b and c'."""
    return items[0] if len(items) == 1 else ", ".join(items[:-1]) + " and " + items[-1]


def page_faults(document, stem, functions):
    """The faults of rules 3 to 6 in a page of docs/ whose file name is stem
    plus .md, where functions maps every shell function defined in docs/ to the
    pages that define it."""
    faults = []
    blocks = shell_blocks(document)
    own = "data/%s/" % stem
    # Events of the page in order: (block index, offset, kind, value).
    events = []
    for b, block in enumerate(blocks):
        code = block.view("c")
        commands = block.view("cqQ")  # without comments and here-documents
        definitions = function_definitions(block)
        events += [(b, offset, "define", name) for offset, name in definitions]
        defined_at = {offset for offset, _ in definitions}
        for m in COMMAND_WORD.finditer(code):
            if m.group(1) in functions and m.start(1) not in defined_at:
                events.append((b, m.start(1), "call", m.group(1)))
        # Rule 4, on every line, comments and here-documents included.
        for number, text in zip(block.numbers, block.text.split("\n")):
            others = []
            for m in DATA_PATH.finditer(text):
                if m.group(1) != stem and not any(o.rstrip("/") == "data/" + m.group(1)
                                                  for o in others):
                    others.append("data/%s%s" % m.groups())
            if others:
                faults.append((number, "%s %s outside this page's own data directory %s: each "
                               "page of docs/ keeps its files below data/ and its file name "
                               "without .md, so that pages run in one clone do not meet each "
                               "other's files" % (series(others),
                                                  "is" if len(others) == 1 else "are", own)))
        # Rule 5: what mkdir makes, and the uses of paths below the page's directory.
        skip = []  # spans that are no use: the arguments of mkdir, assigned values
        for m in ASSIGNMENT.finditer(code):
            value = re.compile(r"\S*").match(commands, m.start(2)).group()
            events.append((b, m.start(), "assign", (m.group(1), re.sub("[\"']", "", value))))
            skip.append((m.start(2), m.start(2) + len(value)))
        for m in COMMAND_WORD.finditer(code):
            if m.group(1) != "mkdir":
                continue
            end = SEPARATOR.search(code, m.end())
            end = end.start() if end else len(code)
            skip.append((m.end(), end))
            for word in re.finditer(r"\S+", commands[m.end():end]):
                if not word.group().startswith("-"):
                    events.append((b, m.end() + word.start(), "mkdir",
                                   re.sub("[\"']", "", word.group())))
        for m in DATA_PATH.finditer(commands):
            if m.group(1) == stem and not any(a <= m.start() < z for a, z in skip):
                below = re.match(r"[^\s/'\"`;|&<>()]*(?=/)", commands[m.end():])
                name = below.group() if m.group(2) and below else ""
                if re.search(r"[$*?\[]", name):
                    name = ""  # a variable or a pattern: only the page's directory is known
                events.append((b, m.start(), "use", name))
        # Rule 6.
        for m in PIPE_COUNT.finditer(code):
            counts = [o for o in m.group(2).split()
                      if re.fullmatch(r"-[A-Za-z]*c[A-Za-z]*|--count", o)]
            if m.group(1) == "wc" or counts:
                faults.append((block.line(m.start()), "'| %s' counts what a pipe carries: when "
                               "a command before it fails, it still prints a count (0) that "
                               "reads as a result; let the command that reads the files count "
                               "(grep -c PATTERN FILE, or awk over the files), so that a "
                               "missing file stops it with an error" % " ".join(
                                   [m.group(1)] + (counts or m.group(2).split())[:1])))
    events.sort(key=lambda e: (e[0], e[1]))
    definitions = {}
    for b, offset, kind, value in events:
        if kind == "define":
            definitions.setdefault(value, blocks[b].line(offset))
    defined, values, made, reported = set(), {}, set(), set()
    for b, offset, kind, value in events:
        number = blocks[b].line(offset)
        if kind == "define":
            defined.add(value)
        elif kind == "call" and value not in defined and ("call", value) not in reported:
            reported.add(("call", value))
            if value in definitions:
                where = "before its definition on line %d" % definitions[value]
            else:
                where = "but not defined on this page (only in %s)" % series(
                    sorted(functions[value]))
            faults.append((number, "shell function '%s' is used %s: define it on this page "
                           "before its first use" % (value, where)))
        elif kind == "assign":
            values[value[0]] = value[1]
        elif kind == "mkdir":
            path = re.sub(r"^\$\{?([A-Za-z_]\w*)\}?",
                          lambda m: values.get(m.group(1), m.group()), value)
            if path.rstrip("/") == own.rstrip("/") or path.startswith(own):
                # A name made with a variable in it stands for every name it may take.
                name = path[len(own):].split("/")[0]
                made.update(("", "".join(".*" if re.match(r"\$", part) else re.escape(part)
                                         for part in VARIABLE.split(name))))
        elif (kind == "use" and not any(re.fullmatch(name, value) for name in made)
              and ("use", value) not in reported):
            reported.add(("use", value))
            faults.append((number, "%s%s is used before a command of this page made it: "
                           "make it earlier on the page (mkdir -p %s)" % (
                               own, value + "/" if value else "", (own + value).rstrip("/"))))
    return faults


class Checker:
    def __init__(self):
        self.documents = {}  # parsed documents by absolute path
        self._functions = None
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
        page = os.path.abspath(path)
        if os.path.dirname(page) == DOCS and page.endswith(".md"):
            faults += page_faults(document, os.path.basename(page)[:-3], self.functions())
        for number, target in links(document):
            self.links += 1
            message = self.link_fault(document, target)
            if message:
                faults.append((number, message))
        for number, message in sorted(faults, key=lambda fault: fault[0]):
            print("%s:%d: %s" % (name, number, message), file=sys.stderr)
        self.faults += len(faults)

    def functions(self):
        """The shell functions defined in docs/*.md, each with the pages that define it."""
        if self._functions is None:
            self._functions = {}
            for name in sorted(os.listdir(DOCS)) if os.path.isdir(DOCS) else []:
                if name.endswith(".md"):
                    for block in shell_blocks(self.document(os.path.join(DOCS, name))):
                        for _, function in function_definitions(block):
                            self._functions.setdefault(function, set()).add("docs/" + name)
        return self._functions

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
        names = ["README.md"] + sorted(
            "docs/" + f for f in (os.listdir(DOCS) if os.path.isdir(DOCS) else [])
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
