#!/usr/bin/env python3
"""Fails when a statement in the sources is built by joining SQL text with a
value made at run time.

Values reach the engine as bound parameters ("?" in the text, the value
beside it). A C++ statement that holds SQL text (a string literal that
starts with an SQL verb or reads as a clause) is refused when it also
  - turns a value into text for it: QString::number, .arg, EscapeSql,
    DateToDb, LogText, toString, QString::fromUtf8/fromLatin1 of a variable;
  - opens or closes a quoted SQL literal around a joined piece: a literal
    ending in an unclosed ' followed by "+", or QLatin1Char('\\'').
Names of the program's own tables and columns go through SqlName. The
makers of SQL literals (EscapeSql, SqlText, SqlInt, SqlDate) are refused
wherever they appear: their text would be joined into a statement later.

Prints every finding as file:line and exits 1; exits 0 when there is none.

Usage: sql_values_bound.py SOURCE_ROOT
"""

import os
import re
import sys

SQL_START = re.compile(
    r"^\s*(select|insert|update|delete|create|drop|alter|pragma|with|begin|commit|"
    r"rollback|vacuum|explain|replace)\b", re.IGNORECASE)
SQL_CLAUSE = re.compile(
    r"\b(where|from|order by|group by|values|set|and|or|join|limit|like|glob)\b"
    r"[^\"]*(=|<|>|\?|\bin\b|\blike\b|\bglob\b|\(|\bby\b)", re.IGNORECASE)
CONVERTERS = re.compile(
    r"QString::number\s*\(|\.arg\s*\(|\bEscapeSql\s*\(|\bDateToDb\s*\(|\bLogText\s*\(|"
    r"\bSqlText\s*\(|\bSqlInt\s*\(|\bSqlDate\s*\(|\.toString\s*\(|"
    r"QString::from(Utf8|Latin1|Local8Bit)\s*\(\s*[a-z_]")
LITERAL_MAKERS = re.compile(r"\b(EscapeSql|SqlText|SqlInt|SqlDate)\s*\(")
QUOTE_CHAR = re.compile(r"QLatin1Char\s*\(\s*'\\''\s*\)|QChar\s*\(\s*'\\''\s*\)")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def strip_comments(text):
    """Blanks comments, keeping line numbers and string literals."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif c == "'" and i + 1 < n:
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def statements(text):
    """The C++ statements of the text with their first line: pieces between
    ';', '{' and '}' outside string and character literals."""
    start = 0
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            continue
        if c in ";{}":
            yield text[start:i], text.count("\n", 0, start) + 1
            start = i + 1
        i += 1
    yield text[start:], text.count("\n", 0, start) + 1


def is_sql(literal):
    return bool(SQL_START.search(literal) or SQL_CLAUSE.search(literal))


def findings(path, text):
    stripped = strip_comments(text)
    for m in LITERAL_MAKERS.finditer(stripped):
        yield "%s:%d: makes an SQL literal (%s)" % (path, stripped.count("\n", 0, m.start()) + 1,
                                                   m.group(1))
    for statement, first_line in statements(stripped):
        literals = [m.group(1) for m in LITERAL.finditer(statement)]
        if not any(is_sql(literal) for literal in literals):
            continue
        problems = []  # (offset in the statement, what)
        match = CONVERTERS.search(statement)
        if match:
            problems.append((match.start(),
                             "turns a value into SQL text (%s)" % match.group(0).strip()))
        match = QUOTE_CHAR.search(statement)
        if match:
            problems.append((match.start(), "quotes a joined piece"))
        for m in LITERAL.finditer(statement):
            if m.group(1).count("'") % 2 == 1 and re.match(r"\s*\)?\s*\+", statement[m.end():]):
                problems.append((m.start(), "joins a piece into a quoted SQL literal"))
                break
        for offset, problem in problems:
            line = first_line + statement.count("\n", 0, offset)
            yield "%s:%d: %s" % (path, line, problem)


def main():
    root = sys.argv[1]
    found = []
    for directory, _, files in os.walk(root):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8") as source:
                    found.extend(findings(os.path.relpath(path, root), source.read()))
    for finding in found:
        print(finding)
    if found:
        print("%d statement(s) join run-time values into SQL text; bind them as values" %
              len(found))
        return 1
    print("every statement binds its values")
    return 0


if __name__ == "__main__":
    sys.exit(main())
