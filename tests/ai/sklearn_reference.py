"""Fits scikit-learn's TF-IDF vectoriser and logistic regression with the
predictor's settings and writes what the C++ side compares against.

The regression is solved to the optimum of its objective (a tolerance far
below the predictor's): scikit-learn releases scale the objective
differently (from 1.4 on, by the number of rows), so the same tolerance
stops them at different points short of it, while the optimum is the same.

usage: sklearn_reference.py INPUT.json OUTPUT.json
INPUT: {"train_texts": [...], "train_labels": [...], "test_texts": [...]}
OUTPUT: {"terms": [...], "idf": [...], "classes": [...], "proba": [[...], ...],
         "n_iter": int}
"""
import json
import sys

from sklearn.feature_extraction.text import TfidfVectorizer
from sklearn.linear_model import LogisticRegression


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        data = json.load(f)
    vectorizer = TfidfVectorizer(token_pattern=r"(?u)\b\w+\b")
    x_train = vectorizer.fit_transform(data["train_texts"])
    model = LogisticRegression(class_weight="balanced", C=1.0, max_iter=10000, tol=1e-10)
    model.fit(x_train, data["train_labels"])
    proba = model.predict_proba(vectorizer.transform(data["test_texts"]))
    out = {
        "terms": list(vectorizer.get_feature_names_out()),
        "idf": vectorizer.idf_.tolist(),
        "classes": [str(c) for c in model.classes_],
        "proba": proba.tolist(),
        "n_iter": int(model.n_iter_[0]),
    }
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        json.dump(out, f, ensure_ascii=False)


if __name__ == "__main__":
    main()
