#!/usr/bin/env python3
"""Fails when a slot of the windows runs our code without Guarded().

An exception must not cross Qt's signal machinery, so the slot of every
connect() (and of QTimer::singleShot() and a menu's addAction()) in the
given folders is written Guarded(...) (foundation/Guarded.h). Left
unguarded may be only
  - a Qt class's member (&QDialog::accept, &QWidget::close, ...),
  - a signal of our own classes (a forward; the slots it reaches are
    guarded where they are connected),
  - a call on ALLOWED below, each with its reason.
Anything else in the slot's place fails with file:line: a lambda, a pointer
to a member function of ours, a variable or a helper's result (the scan
cannot see inside those).

Usage: guarded_slots.py SOURCE_ROOT FOLDER...    (e.g. src ui reportdesigner)
       guarded_slots.py --self-test
"""

import os
import re
import sys

# (file from the source root, text the call contains, reason). Every entry
# has to match a call, so that a stale one is noticed.
ALLOWED = [
    ("ui/main/IdleTimer.cpp", "connect(this, &QTimer::timeout, this, &TIdleTimer::Timeout)",
     "the tick shows its work's error while it still holds the busy mark, so that no tick "
     "under the same mark starts the failing work again behind the box; a guard around the "
     "whole tick would let the mark go before the box opens"),
]

CALL = re.compile(r"(?<![\w.>:])(?:QObject::|QTimer::)?(connect|singleShot|addAction)\s*\(")
CALL_AFTER_MEMBER = re.compile(r"(?:->|\.)\s*(connect|addAction)\s*\(")
SIGNALS_SECTION = re.compile(r"^\s*(?:signals|Q_SIGNALS)\s*:", re.MULTILINE)
# Where a signals section ends: the next access label, or the class's end.
ACCESS = re.compile(r"^\s*(?:(?:public|protected|private)(?:\s+(?:slots|Q_SLOTS))?|signals|Q_SIGNALS)\s*:"
                    r"|^};", re.MULTILINE)
CLASS = re.compile(r"^\s*class\s+(?:\w+\s+)?(\w+)\b[^;]*$", re.MULTILINE)
DECLARED = re.compile(r"\b(\w+)\s*\(")
OVERLOAD = re.compile(r"^(?:qOverload<[^()]*>|QOverload<[^()]*>::of)\((.*)\)$")
MEMBER_POINTER = re.compile(r"^&\s*((?:\w+::)*)(\w+)::(~?\w+)$")


def blank_comments_and_literals(text):
    """The text with comments and string and character literals replaced by
    spaces, line breaks kept, so that positions and line numbers stay."""
    out = list(text)
    i, n = 0, len(text)

    def blank(start, end):
        for k in range(start, end):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            blank(i, end)
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            blank(i, end)
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            blank(i + 1, end)
            i = end
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            k = i + 1
            while k < n and text[k] != c and text[k] != "\n":
                k += 2 if text[k] == "\\" else 1
            blank(i + 1, k)
            i = k + 1
        else:
            i += 1
    return "".join(out)


def arguments(text, open_paren):
    """The top-level arguments of the call whose "(" is at open_paren (as
    (start, text) pairs) and the position after its ")"; None when the
    parentheses do not close."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack, parts, start = [], [], open_paren + 1
    for k in range(open_paren + 1, len(text)):
        c = text[k]
        if c in pairs:
            stack.append(pairs[c])
        elif c in ")]}":
            if not stack:
                if c != ")":
                    return None
                parts.append((start, text[start:k]))
                return parts, k + 1
            if stack.pop() != c:
                return None
        elif c == "," and not stack:
            parts.append((start, text[start:k]))
            start = k + 1
    return None


def our_signals(root):
    """The names declared in the signals sections of our headers, by class."""
    found = {}
    for directory, _, files in os.walk(root):
        for name in files:
            if not name.endswith(".h"):
                continue
            with open(os.path.join(directory, name), encoding="utf-8") as source:
                text = blank_comments_and_literals(source.read())
            for section in SIGNALS_SECTION.finditer(text):
                owner = None
                for match in CLASS.finditer(text, 0, section.start()):
                    owner = match.group(1)
                following = ACCESS.search(text, section.end())
                end = following.start() if following else len(text)
                names = {m.group(1) for m in DECLARED.finditer(text, section.end(), end)}
                found.setdefault(owner, set()).update(names - {"void"})
    return found


def squeeze(text):
    return " ".join(text.split())


def slot_verdict(slot, signals):
    """None when the slot may stay as written, else what is wrong with it."""
    slot = squeeze(slot)
    if slot.startswith("Guarded("):
        return None
    overload = OVERLOAD.match(slot)
    if overload:
        slot = overload.group(1).strip()
    member = MEMBER_POINTER.match(slot)
    if member:
        owner, name = member.group(2), member.group(3)
        if re.match(r"Q[A-Z]", owner):
            return None
        if name in signals.get(owner, ()):
            return None
        return "member function %s::%s" % (owner, name)
    if slot.startswith("["):
        return "lambda"
    return "slot %r" % (slot if len(slot) <= 40 else slot[:37] + "...")


def slot_of(kind, parts):
    """The argument that is the slot of the call, or None when it has none."""
    texts = [squeeze(part) for _, part in parts]
    if kind == "connect":
        if texts and texts[-1].startswith("Qt::"):
            texts = texts[:-1]
        return texts[-1] if len(texts) >= 3 else None
    if kind == "singleShot":
        return texts[-1] if len(texts) >= 2 else None
    # A menu's addAction(text[, receiver], slot) or
    # addAction(icon, text, receiver, slot): the slot follows the receiver or
    # is the callable after the text.
    for text in texts[1:]:
        if text.startswith(("[", "&", "Guarded(")):
            return text
    return None


def violations(path, text, signals):
    """(line, what, call text) for each unguarded slot in one source."""
    plain = blank_comments_and_literals(text)
    found = []
    calls = {}
    for pattern in (CALL, CALL_AFTER_MEMBER):
        for match in pattern.finditer(plain):
            calls[match.end() - 1] = (match.group(1), match.start(1))
    for open_paren, (kind, start) in sorted(calls.items()):
        parsed = arguments(plain, open_paren)
        if parsed is None:
            found.append((plain.count("\n", 0, start) + 1, "unbalanced call", ""))
            continue
        parts, end = parsed
        slot = slot_of(kind, parts)
        if slot is None:
            continue
        what = slot_verdict(slot, signals)
        if what is None:
            continue
        call = squeeze(text[start:end])
        if any(path == file and fragment in call for file, fragment, _ in ALLOWED):
            continue
        found.append((plain.count("\n", 0, start) + 1, what, call))
    return found


def scan(root, folders):
    signals = our_signals(root)
    failures = []
    matched = set()
    for folder in folders:
        for directory, _, files in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                full = os.path.join(directory, name)
                path = os.path.relpath(full, root)
                with open(full, encoding="utf-8") as source:
                    text = source.read()
                for line, what, call in violations(path, text, signals):
                    failures.append("%s:%d: %s is not wrapped in Guarded(): %s" % (path, line, what, call[:120]))
                squeezed = squeeze(text)
                for index, (file, fragment, _) in enumerate(ALLOWED):
                    if file == path and fragment in squeezed:
                        matched.add(index)
    for index, (file, fragment, _) in enumerate(ALLOWED):
        if index not in matched:
            failures.append("%s: allowed call %r is gone; remove it from ALLOWED" % (file, fragment))
    return failures


# Sources and the lines the scan must name in each (empty: none).
SELF_TEST = [
    ("connect(a, &QPushButton::clicked, this, Guarded([this] { Save(); }));", []),
    ("connect(a, &QPushButton::clicked, this, [this] { Save(); });", [1]),
    ("connect(a,\n  &QPushButton::clicked,\n  this,\n  [this](bool on) {\n    if (on) { Save(); }\n  });", [1]),
    ("connect(a, &QPushButton::clicked, this, &TForm::Save);", [1]),
    ("connect(a, &QPushButton::clicked, this, &TForm::Changed);", []),
    ("connect(a, &QPushButton::clicked, this, &QDialog::accept);", []),
    ("connect(a, &QPushButton::clicked, this, &QDialog::accept, Qt::QueuedConnection);", []),
    ("connect(a, &TModel::Edited, timer, qOverload<>(&QTimer::start));", []),
    ("connect(a, &TModel::Edited, this, qOverload<int>(&TForm::Load));", [1]),
    ("connect(a, &QPushButton::clicked, this, [] {}, Qt::QueuedConnection);", [1]),
    ("QObject::connect(a, &QTimer::timeout, [this] { Tick(); });", [1]),
    ("m_list->connect(a, &QTimer::timeout, slot);", [1]),
    ("disconnect(a, &QTimer::timeout, this, &TForm::Save);", []),
    ("// connect(a, &QTimer::timeout, this, [this] { Tick(); });", []),
    ("f(\"connect(a, b, this, [] {})\");", []),
    ("QTimer::singleShot(0, this, [this] { Relayout(); });", [1]),
    ("QTimer::singleShot(0, this, Guarded([this] { Relayout(); }));", []),
    ("menu->addAction(tr(\"Uusi\"), this, Guarded([this] { Add(); }));", []),
    ("menu->addAction(tr(\"Uusi\"), this, &TForm::Add);", [1]),
    ("menu->addAction(tr(\"Uusi\"));", []),
    ("connect(a, &QPushButton::clicked, this,\n  Guarded([this] { connect(b, &QTimer::timeout, this, [] {}); }));", [2]),
    ("connect(a, &QPushButton::clicked, this, [this] { Save(); }", ["unbalanced"]),
]


def self_test():
    signals = {"TForm": {"Changed"}}
    failed = 0
    for source, expected in SELF_TEST:
        found = violations("x.cpp", source, signals)
        lines = ["unbalanced" if what == "unbalanced call" else line for line, what, _ in found]
        if lines != expected:
            print("self-test: %r named %r, expected %r" % (source, lines, expected))
            failed += 1
    text = "class TForm : public QWidget {\n  Q_OBJECT\npublic:\n  void Save();\nsignals:\n  void Changed(int row);\n  void Saved();\nprivate:\n  void Load();\n};\n"
    folder = os.path.join(os.environ.get("TMPDIR", "/tmp"), "guarded_slots_self_test_%d" % os.getpid())
    os.makedirs(folder, exist_ok=True)
    header = os.path.join(folder, "Form.h")
    with open(header, "w", encoding="utf-8") as out:
        out.write(text)
    try:
        signals = our_signals(folder)
    finally:
        os.remove(header)
        os.rmdir(folder)
    if signals != {"TForm": {"Changed", "Saved"}}:
        print("self-test: signals read as %r" % signals)
        failed += 1
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root, folders = sys.argv[1], sys.argv[2:]
    failures = scan(root, folders)
    for failure in failures:
        print(failure)
    if failures:
        print("%d unguarded slot(s); wrap them as connect(sender, &Signal, receiver, Guarded([this] { ... }))"
              % len(failures))
        return 1
    print("every slot in %s is guarded" % ", ".join(os.path.join(root, f) for f in folders))
    return 0


if __name__ == "__main__":
    sys.exit(main())
