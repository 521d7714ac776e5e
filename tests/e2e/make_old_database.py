#!/usr/bin/env python3
"""Writes a database file of schema version 0, the oldest one the program
carries over, with a year or so of history:

    make_old_database.py OUT [ACTIVITIES]      (default 200000 window records)

Its tables are those of the current layout (resources/schema.sql) as version 0
had them: no table system_vkmeta (so no schema version), and the perspective
and category tables without their trailing `index`. Every carried-over table
holds rows; window records are one a minute with titles of realistic length,
and about one in ten has an audio record beside it.

    make_old_database.py --fingerprint-sql

prints a query for the sqlite3 shell that answers, for each carried-over
table, its row count and a digest of its rows in the columns version 0 has,
ordered by id: equal answers for the old file and the migrated one mean that
every row came over unchanged."""
import datetime
import os
import re
import sqlite3
import sys

SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                      "schema.sql")

# The carried-over tables with their columns in version 0, in the order the
# migration carries them.
TABLES = {
    "activities_activity": ["id", "start_time", "duration", "distance_x", "distance_y",
                            "strokes", "scrolls", "app", "title"],
    "activities_perspective": ["id", "name", "color", "use_def_color", "categorize_model"],
    "activities_category": ["id", "name", "color", "perspective_id"],
    "activities_categorizedactivity": ["id", "app", "title", "category_id"],
    "activities_categorizedkeyword": ["id", "word", "positive", "category_id"],
    "activities_audioactivity": ["id", "start_time", "end_time", "duration", "start_app",
                                 "start_title", "longest_app", "longest_title", "another_app",
                                 "another_title", "selected", "show_policy"],
    "activities_activitypredictor": ["id", "p_id", "name", "created_dtime", "num_of_labels",
                                     "num_of_learning_data", "score", "using", "data_start",
                                     "data_end"],
    "activities_systemsettings": ["id", "role", "audio_activity_policy", "duration_threshold",
                                  "strokes_threshold", "distance_threshold"],
}


def old_ddl():
    sql = open(SCHEMA, encoding="utf-8").read()
    # Version 0 knew no order of perspectives and categories...
    sql, n = re.subn(r',\s*"index" integer NULL\s*\n\);', "\n);", sql)
    assert n == 2, "the schema's perspective and category tables changed"
    # ...and kept no schema version.
    sql = re.sub(r'CREATE TABLE "system_vkmeta".*?\);', "", sql, flags=re.S)
    sql = re.sub(r'INSERT INTO "system_vkmeta".*?;', "", sql, flags=re.S)
    assert "system_vkmeta" not in sql
    return sql


def stored(t):
    return t.strftime("%Y-%m-%d %H:%M:%S.%f")


def write(out, activities):
    for suffix in ("", "-journal", "-wal", "-shm"):
        if os.path.exists(out + suffix):
            os.remove(out + suffix)
    db = sqlite3.connect(out)
    db.executescript(old_ddl())
    apps = ["editor", "browser", "terminal", "mail", "chat", "blank"]
    first = datetime.datetime(2023, 1, 1)
    minute = datetime.timedelta(minutes=1)

    def window_rows():
        for i in range(activities):
            app = apps[i % len(apps)]
            title = "blank" if app == "blank" else f"{app} - document {i % 997} - project {i % 31}"
            yield (i + 1, stored(first + i * minute), 55 + i % 6, (i * 7) % 500 + 0.5,
                   (i * 11) % 400 + 0.25, i % 90, i % 13, app, title)

    def audio_rows():
        for n, i in enumerate(range(0, activities, 10)):
            start = first + i * minute + datetime.timedelta(seconds=5)
            yield (n + 1, stored(start), stored(start + datetime.timedelta(seconds=40)), 40,
                   "chat", f"call {n}", "chat", f"call {n}", None, None, n % 2, n % 3)

    db.executemany("INSERT INTO activities_activity VALUES (?,?,?,?,?,?,?,?,?)", window_rows())
    db.executemany("INSERT INTO activities_audioactivity VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                   audio_rows())
    db.executemany("INSERT INTO activities_perspective VALUES (?,?,?,?,?)",
                   [(1, "仕事", "#336699", 0, None), (2, "私用", "#993366", 1, "model-2")])
    db.executemany("INSERT INTO activities_category VALUES (?,?,?,?)",
                   [(1, "執筆", "#000000", 1), (2, "会議", "#111111", 1), (3, "休憩", "#222222", 2)])
    db.executemany("INSERT INTO activities_categorizedactivity VALUES (?,?,?,?)",
                   [(i, apps[i % 5], f"{apps[i % 5]} - document {i}", 1 + i % 3)
                    for i in range(1, 301)])
    db.executemany("INSERT INTO activities_categorizedkeyword VALUES (?,?,?,?)",
                   [(i, f"word{i}", i % 2, 1 + i % 3) for i in range(1, 51)])
    db.execute("INSERT INTO activities_activitypredictor VALUES (1, 2, 'model-2', ?, 3, 300, "
               "'{\"accuracy\": 0.9}', 1, ?, ?)",
               (stored(first), stored(first), stored(first + activities * minute)))
    db.execute("INSERT INTO activities_systemsettings VALUES (1, 'user', 1, 60, 5, 50)")
    db.commit()
    db.close()


def fingerprint_sql():
    parts = []
    for table, columns in TABLES.items():
        names = ", ".join(f'"{c}"' for c in columns)
        rows = f'SELECT {names} FROM "{table}" ORDER BY id'
        parts.append(f"SELECT '{table}', (SELECT count(*) FROM \"{table}\"), "
                     f"hex(sha3_query('{rows}'))")
    return " UNION ALL ".join(parts) + ";"


if __name__ == "__main__":
    if sys.argv[1] == "--fingerprint-sql":
        print(fingerprint_sql())
    else:
        write(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 200000)
