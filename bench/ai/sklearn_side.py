"""Fits scikit-learn on the rows ai_train_bench wrote and compares.

usage: sklearn_side.py OUT_DIR
"""
import json
import sys
import time

import numpy as np
from sklearn.feature_extraction.text import TfidfVectorizer
from sklearn.linear_model import LogisticRegression


def main():
    out_dir = sys.argv[1]
    with open(f"{out_dir}/data.json", encoding="utf-8") as f:
        data = json.load(f)
    with open(f"{out_dir}/ours.json", encoding="utf-8") as f:
        ours = json.load(f)
    labels = np.array(data["labels"])
    train, test = np.array(data["train"]), np.array(data["test"])

    t0 = time.perf_counter()
    vectorizer = TfidfVectorizer(token_pattern=r"(?u)\b\w+\b")
    x = vectorizer.fit_transform(data["texts"])
    t_tfidf = time.perf_counter() - t0

    model = LogisticRegression(class_weight="balanced", C=1.0, max_iter=1000)
    t0 = time.perf_counter()
    model.fit(x[train], labels[train])
    t_fit = time.perf_counter() - t0
    proba = model.predict_proba(x[test])

    assert [str(c) for c in model.classes_] == ours["classes"], "class order differs"
    assert len(vectorizer.vocabulary_) == ours["terms"], "vocabulary differs"
    diff = float(np.max(np.abs(proba - np.array(ours["proba"]))))
    print(f"scikit-learn: tf-idf fit {t_tfidf:.3f} s, logistic fit {t_fit:.3f} s "
          f"({int(model.n_iter_[0])} iterations)")
    print()
    print(f"{'':24}{'ours':>10}{'sklearn':>10}")
    print(f"{'tokenise (ours only) s':24}{ours['tokenize_s']:10.3f}{'-':>10}")
    print(f"{'tf-idf fit s':24}{ours['tfidf_s']:10.3f}{t_tfidf:10.3f}")
    print(f"{'logistic fit s':24}{ours['fit_s']:10.3f}{t_fit:10.3f}")
    print(f"{'iterations':24}{ours['iterations']:10d}{int(model.n_iter_[0]):10d}")
    ratio = ours["fit_s"] / t_fit
    print()
    print(f"fit time ratio ours/sklearn: {ratio:.2f}x (goal <= 1.0x)")
    print(f"largest probability difference: {diff:.2e} (goal < 1e-3)")
    return 0 if diff < 1e-3 else 1


if __name__ == "__main__":
    sys.exit(main())
