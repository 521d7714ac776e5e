"""Shared by the benchmark scripts: a perspective of 30 categories added to a
history file before the server starts on it."""
import random
import sqlite3


def add_perspective(db):
    """30 categories, 300 keywords (some negative, many Japanese) and 1,000 pairs
    (every pair of the history plus ones that never occur)."""
    rng = random.Random(42)
    con = sqlite3.connect(db)
    cur = con.cursor()
    cur.execute("INSERT INTO activities_perspective (name, color, use_def_color, categorize_model, "
                "\"index\") VALUES ('bench', '#123456', 1, NULL, 9)")
    pid = cur.lastrowid
    cats = []
    for i in range(30):
        cur.execute("INSERT INTO activities_category (name, color, perspective_id, \"index\") "
                    "VALUES (?, ?, ?, ?)", (f"分類{i:02d}", f"#{i * 8:02x}8040", pid, i))
        cats.append(cur.lastrowid)
    pairs = [tuple(r) for r in cur.execute(
        "SELECT DISTINCT app, title FROM activities_activity WHERE title <> 'blank'")]
    rng.shuffle(pairs)
    pairs = pairs[: len(pairs) // 2]  # half the history is registered, the rest goes to keywords
    while len(pairs) < 1000:
        pairs.append((f"tool{len(pairs)}.exe", f"未使用の画面 {len(pairs)}"))
    cur.executemany("INSERT INTO activities_categorizedactivity (app, title, category_id) "
                    "VALUES (?, ?, ?)", [(a, t, cats[i % 30]) for i, (a, t) in enumerate(pairs)])
    words = ["議事録", "定例", "報告", "Excel", "Word", "Chrome", "Code", "勤怠", "予算", "検索",
             "ポータル", "メッセージ", "マニュアル", "集計", "Jira", "VK-", "ダウンロード", "付箋",
             "設計", "レビュー", "会議", "資料", "見積", "請求", "経費", "研修", "採用", "顧客",
             "営業", "開発"]
    kw = []
    for i in range(300):
        w = words[i % len(words)] + ("" if i < 30 else f"{i}")
        kw.append((w, 0 if i % 7 == 3 else 1, cats[i % 30]))
    cur.executemany("INSERT INTO activities_categorizedkeyword (word, positive, category_id) "
                    "VALUES (?, ?, ?)", kw)
    con.commit()
    con.close()
    return pid
