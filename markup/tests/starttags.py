#!/usr/bin/env python3
"""Start tags of HTML files as Python's html.parser reads them.

    starttags.py FILE...

For every start tag writes one record: the tag's text as written, then each
attribute's name (lower case) and value (None written as \\x15), fields
separated by \\x1f and records by \\x1e, UTF-8. Files that cannot be read as
UTF-8 have their bad bytes replaced.
"""
import sys
from html.parser import HTMLParser

FIELD, RECORD, NONE = "\x1f", "\x1e", "\x15"


class StartTags(HTMLParser):
    def __init__(self, out):
        super().__init__(convert_charrefs=True)
        self.out = out

    def handle_starttag(self, tag, attrs):
        text = self.get_starttag_text()
        if text is None or any(c in text for c in (FIELD, RECORD, NONE)):
            return
        fields = [text]
        for name, value in attrs:
            fields.append(name)
            fields.append(NONE if value is None else value)
        self.out.append(FIELD.join(fields))

    handle_startendtag = handle_starttag


def main(paths):
    out = []
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            parser = StartTags(out)
            parser.feed(f.read())
            parser.close()
    sys.stdout.buffer.write(RECORD.join(out).encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1:])
