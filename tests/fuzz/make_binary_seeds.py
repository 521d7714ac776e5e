#!/usr/bin/env python3
"""Writes the committed seeds that are binary files: small database files as
users upload them (intact, old, hostile and damaged) and window names in
COMPOUND_TEXT. Run it again after changing a seed here:

    tests/fuzz/make_binary_seeds.py tests/fuzz/corpus

The names tell the corpus replay what each must answer ("read-" 200,
"refused-" 400)."""
import os
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, "..", "..", "resources", "schema.sql")


def database(path, sql, page_size=512, wal=False):
    if os.path.exists(path):
        os.remove(path)
    c = sqlite3.connect(path)
    c.execute(f"PRAGMA page_size = {page_size}")
    c.executescript(sql)
    c.commit()
    if wal:
        c.execute("PRAGMA journal_mode = WAL")
    c.execute("VACUUM")
    c.close()


ROWS = """
INSERT INTO activities_activity VALUES
  (1, '2024-05-01 09:00:00.000000+0900', 60, 1.5, 2.5, 3, 4, 'editor', 'notes.txt'),
  (2, '2024-05-01 09:01:00.000000+0900', 30, 0, 0, 0, 0, 'blank', 'blank');
INSERT INTO activities_perspective VALUES (1, 'work', '#336699', 0, NULL, 0);
INSERT INTO activities_category VALUES (1, 'writing', '#000000', 1, 0);
INSERT INTO activities_categorizedactivity VALUES (1, 'editor', 'notes.txt', 1);
INSERT INTO activities_categorizedkeyword VALUES (1, 'notes', 1, 1);
INSERT INTO activities_audioactivity VALUES (1, '2024-05-01 09:00:00.000000+0900',
  '2024-05-01 09:10:00.000000+0900', 600, 'call', 'meeting', NULL, NULL, NULL, NULL, 0, 0);
INSERT INTO activities_activitypredictor VALUES (1, 1, 'p', '2024-05-01 09:00:00.000000+0900',
  2, 10, '{}', 0, NULL, NULL);
INSERT INTO activities_systemsettings VALUES (1, 'user', 0, 60, 10, 100);
"""

# Version 0: the two user tables without their trailing `index`.
OLD = """
CREATE TABLE activities_activity (id integer PRIMARY KEY AUTOINCREMENT, start_time datetime,
  duration integer, distance_x real, distance_y real, strokes integer, scrolls integer,
  app varchar(128), title varchar(256));
CREATE TABLE activities_perspective (id integer PRIMARY KEY AUTOINCREMENT, name, color,
  use_def_color, categorize_model);
CREATE TABLE activities_category (id integer PRIMARY KEY AUTOINCREMENT, name, color,
  perspective_id);
INSERT INTO activities_activity VALUES (7, '2024-05-01 00:00:00', 60, 1.5, 2.5, 3, 4, 'a', 't');
INSERT INTO activities_perspective VALUES (4, 'p', '#fff', 0, NULL);
"""


def databases(folder):
    schema = open(SCHEMA).read()
    full = schema + ROWS
    database(os.path.join(folder, "read-every-table"), full)
    database(os.path.join(folder, "read-wal-mode"), full, wal=True)
    # A trigger never runs on a read.
    database(os.path.join(folder, "read-with-trigger"), full + """
CREATE TRIGGER grow AFTER INSERT ON activities_activity BEGIN
  INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes,
    scrolls, app, title) VALUES (datetime(), 1, 0, 0, 0, 0, 'x', 'x');
END;""")
    database(os.path.join(folder, "refused-old-version"), OLD)
    # Where a table is expected: a view that never ends, views that build
    # huge values, a virtual table, generated columns.
    recursive = schema.replace('"activities_activity"', '"unused_activity"') + """
CREATE VIEW activities_activity AS
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)
  SELECT i AS id, '2024-05-01 00:00:00' AS start_time, 1 AS duration, 0 AS distance_x,
    0 AS distance_y, 0 AS strokes, 0 AS scrolls, 'a' AS app, 't' AS title FROM n;"""
    database(os.path.join(folder, "refused-recursive-view"), recursive)
    blob = schema.replace('"activities_audioactivity"', '"unused_audio"') + """
CREATE VIEW activities_audioactivity AS
  SELECT 1, zeroblob(1000000000), randomblob(100000000), 1, 'a', 't', NULL, NULL, NULL, NULL,
    0, 0;"""
    database(os.path.join(folder, "refused-blob-view"), blob)
    generated = schema.replace('"title" varchar(256) NOT NULL\n);',
                               '"title" varchar(256) GENERATED ALWAYS AS (hex(zeroblob(100000000))) VIRTUAL\n);', 1)
    database(os.path.join(folder, "refused-generated-column"), generated)
    rtree = schema.replace('"activities_systemsettings"', '"unused_settings"') + """
CREATE VIRTUAL TABLE activities_systemsettings USING rtree(id, a, b);"""
    database(os.path.join(folder, "refused-virtual-table"), rtree)
    # Damaged files: cut to half, a page of noise, not a database at all.
    with open(os.path.join(folder, "read-every-table"), "rb") as f:
        intact = f.read()
    with open(os.path.join(folder, "refused-cut-to-half"), "wb") as f:
        f.write(intact[: len(intact) // 2])
    noisy = bytearray(intact)
    for i in range(1024, 1536):
        noisy[i] = (i * 37) & 0xFF
    with open(os.path.join(folder, "noise-in-a-page"), "wb") as f:
        f.write(bytes(noisy))
    with open(os.path.join(folder, "refused-not-a-database"), "wb") as f:
        f.write(b"id,start_time\n1,2024-05-01\n")


def compound_texts(folder):
    seeds = {
        "read-ascii": b"Terminal - bash",
        "read-jis-x0208-gr": b"\x1b$)B\xc6\xfc\xcb\xdc\xb8\xec\nsecond line",
        "read-jis-x0208-gl": b"\x1b$(B\x46\x7c\x4b\x5c\x38\x6c\x1b(B - editor",
        "read-katakana-roman": b"\x1b)I\xb1\xb2\x1b(J\x5c\x7e",
        "read-latin1-greek": b"caf\xe9 \x1b-F\xe1\xe2",
        "read-chinese-korean": b"\x1b$)A\xc4\xe3\xba\xc3 \x1b$)C\xc7\xd1",
        "read-jis-x0212": b"\x1b$)D\xb0\xa1",
        "read-utf8-segment": b"a\x1b%G\xe2\x82\xac\x1b%@b",
        "read-extended-big5": b"\x1b%/2\x80\x89big5-0\x02\xa4\xa4!",
        "read-directions-list": b"\x9b1]abc\x9b]\x00\xe9",
        "refused-escape-cut-short": b"abc\x1b$",
        "refused-character-cut-short": b"\x1b$)B\xc6\xfc\xcb",
        "refused-broken-escape": b"\x1b\x01x\x1b(Zab",
        "refused-empty-jis-code": b"\x1b$)B\xa9\xa1",
        "refused-extended-cut-short": b"\x1b%/2\xff\xffbig5-0\x02",
        "refused-unknown-extended": b"\x1b%/1\x80\x85foo\x02xy",
        "refused-controls": b"a\x07b\x85c\x7f\x9b5m",
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    root = sys.argv[1]
    for sub, write in (("uploaded_database", databases), ("compound_text", compound_texts)):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
        write(os.path.join(root, sub))
