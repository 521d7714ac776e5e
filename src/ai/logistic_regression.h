// Logistic regression over sparse rows, fitted by L-BFGS.
//
// The fit minimises
//   sum_i s_i * loss_i + (1 / (2C)) * ||W||^2
// with s_i the balanced weight of row i's class, n / (K * n_c); intercepts
// are fitted and not penalised. For K = 2 the loss is the cross-entropy of the
// logistic function of one score x.w + b (class 1 positive); for K >= 3 it is
// the cross-entropy of the softmax of K scores x.W_k + b_k. L-BFGS keeps 10
// corrections and stops when the largest gradient component is at most `tol`,
// when an iteration lowers the objective by a relative 2.2e-9 or less, or
// after `max_iter` iterations (not an error). These are the settings under
// which scikit-learn's LogisticRegression(class_weight="balanced", C=1.0,
// max_iter=1000) fits with its lbfgs solver, so both land on the same model.
//
// A fitted model never changes; its const members may be used from several
// threads at once.
#pragma once

#include <Eigen/Dense>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/tfidf_vectorizer.h"

namespace vk::ai {

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

struct FitOptions {
  double C = 1.0;
  int max_iter = 1000;
  double tol = 1e-4;
  // Called after every iteration with its number, the objective and the
  // largest gradient component; may be empty.
  std::function<void(int iteration, double objective, double max_gradient)> progress;
};

struct FitSummary {
  int iterations = 0;
  int evaluations = 0;
  bool converged = false;  // a stopping rule other than the iteration limit ended the fit
  double objective = 0;
  std::string stop_reason;
};

class LogisticRegression {
 public:
  // Fits K classes (K >= 2) to `X` (n rows) and the class numbers `y`
  // (0..K-1, each class present at least once). Throws std::invalid_argument
  // on inconsistent input and std::runtime_error when the optimiser fails
  // for a reason other than its stopping rules.
  static LogisticRegression fit(const SparseRows& X, const std::vector<int>& y, int classes,
                                const FitOptions& options = {}, FitSummary* summary = nullptr);

  int classes() const { return classes_; }
  std::size_t feature_count() const { return static_cast<std::size_t>(coef_.rows()); }
  // F x M weights, M = 1 for two classes, else K; and the M intercepts.
  const RowMatrix& coef() const { return coef_; }
  const Eigen::VectorXd& intercept() const { return intercept_; }

  // The scores of each row: n x M.
  RowMatrix decision_function(const SparseRows& X) const;
  // The probability of each class for each row: n x K.
  RowMatrix predict_proba(const SparseRows& X) const;
  // The class of each row: for two classes 1 when the score is positive,
  // else the class with the highest score (the lowest number among equals).
  std::vector<int> predict(const SparseRows& X) const;

  std::string serialize() const;
  // Throws FormatError.
  static LogisticRegression deserialize(std::string_view data);

  LogisticRegression(int classes, RowMatrix coef, Eigen::VectorXd intercept);

 private:
  int classes_;
  RowMatrix coef_;
  Eigen::VectorXd intercept_;
};

}  // namespace vk::ai
