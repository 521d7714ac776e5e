#include "ai/logistic_regression.h"

#include <lbfgs.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "ai/stored_format.h"

namespace vk::ai {

namespace {

constexpr const char* kTag = "VK-LOGREG";
constexpr int kVersion = 1;
// The relative decrease below which an iteration counts as no progress.
constexpr double kRelativeDecrease = 2.2204460492503131e-09;
// An evaluation the optimiser asks for never returns a stop, so the
// progress callback answers this to end the run on a stopping rule.
constexpr int kStopped = 1;

// log(1 + e^z) without overflow.
inline double log1pexp(double z) {
  return z > 0 ? z + std::log1p(std::exp(-z)) : std::log1p(std::exp(z));
}

inline double sigmoid(double z) {
  if (z >= 0) return 1.0 / (1.0 + std::exp(-z));
  double e = std::exp(z);
  return e / (1.0 + e);
}

// The objective and gradient of one fit. Parameters are laid out as the
// F x M weights row by row (a feature's M weights side by side), then the M
// intercepts.
class Objective {
 public:
  Objective(const SparseRows& X, const std::vector<int>& y, int classes, double C)
      : X_(X),
        y_(y),
        M_(classes == 2 ? 1 : classes),
        alpha_(1.0 / C),
        weight_(y.size()),
        scores_(X.rows(), M_),
        residual_(X.rows(), M_) {
    std::vector<double> n_c(static_cast<std::size_t>(classes), 0.0);
    for (int c : y_) n_c[static_cast<std::size_t>(c)] += 1.0;
    const double n = static_cast<double>(y_.size());
    for (std::size_t i = 0; i < y_.size(); ++i) {
      weight_[i] = n / (classes * n_c[static_cast<std::size_t>(y_[i])]);
    }
  }

  int params() const { return static_cast<int>(X_.cols() * M_ + M_); }
  int M() const { return static_cast<int>(M_); }

  // The objective at `x`, its gradient written to `g`. One pass over the rows
  // computes scores, loss, residuals and the intercept gradient; a second
  // pass scatters the residuals into the weight gradient.
  double evaluate(const double* x, double* g) {
    const Eigen::Index F = X_.cols();
    const Eigen::Index M = M_;
    const int* outer = X_.outerIndexPtr();
    const int* inner = X_.innerIndexPtr();
    const double* value = X_.valuePtr();
    const double* W = x;
    const double* b = x + F * M;
    double* gW = g;
    double* gb = g + F * M;
    std::fill(gb, gb + M, 0.0);
    double loss = 0;
    const Eigen::Index n = X_.rows();
    for (Eigen::Index i = 0; i < n; ++i) {
      double* z = scores_.row(i).data();
      double* r = residual_.row(i).data();
      for (Eigen::Index k = 0; k < M; ++k) z[k] = b[k];
      for (int p = outer[i]; p < outer[i + 1]; ++p) {
        const double v = value[p];
        const double* w = W + static_cast<Eigen::Index>(inner[p]) * M;
        for (Eigen::Index k = 0; k < M; ++k) z[k] += v * w[k];
      }
      const double s = weight_[i];
      const int c = y_[i];
      if (M == 1) {
        const double t = c == 1 ? 1.0 : 0.0;
        loss += s * (log1pexp(z[0]) - t * z[0]);
        r[0] = s * (sigmoid(z[0]) - t);
      } else {
        Eigen::Map<Eigen::ArrayXd> zr(z, M), rr(r, M);
        const double top = zr.maxCoeff();
        rr = (zr - top).exp();
        const double sum = rr.sum();
        loss += s * (top + std::log(sum) - z[c]);
        rr *= s / sum;
        r[c] -= s;
      }
      for (Eigen::Index k = 0; k < M; ++k) gb[k] += r[k];
    }
    for (Eigen::Index j = 0; j < F * M; ++j) gW[j] = alpha_ * W[j];
    for (Eigen::Index i = 0; i < n; ++i) {
      const double* r = residual_.row(i).data();
      for (int p = outer[i]; p < outer[i + 1]; ++p) {
        const double v = value[p];
        double* gw = gW + static_cast<Eigen::Index>(inner[p]) * M;
        for (Eigen::Index k = 0; k < M; ++k) gw[k] += v * r[k];
      }
    }
    double wsq = 0;
    for (Eigen::Index j = 0; j < F * M; ++j) wsq += W[j] * W[j];
    ++evaluations;
    return loss + 0.5 * alpha_ * wsq;
  }

  int evaluations = 0;

 private:
  const SparseRows& X_;
  const std::vector<int>& y_;
  Eigen::Index M_;
  double alpha_;
  std::vector<double> weight_;
  RowMatrix scores_;
  RowMatrix residual_;
};

struct Run {
  Objective* objective = nullptr;
  const FitOptions* options = nullptr;
  double previous = std::numeric_limits<double>::quiet_NaN();  // objective before the iteration
  int iterations = 0;
  std::string stop_reason;
};

lbfgsfloatval_t evaluate_cb(void* instance, const lbfgsfloatval_t* x, lbfgsfloatval_t* g, const int,
                            const lbfgsfloatval_t) {
  auto* run = static_cast<Run*>(instance);
  double f = run->objective->evaluate(x, g);
  if (std::isnan(run->previous)) run->previous = f;  // the starting point
  return f;
}

int progress_cb(void* instance, const lbfgsfloatval_t*, const lbfgsfloatval_t* g,
                const lbfgsfloatval_t fx, const lbfgsfloatval_t, const lbfgsfloatval_t,
                const lbfgsfloatval_t, int n, int k, int) {
  auto* run = static_cast<Run*>(instance);
  run->iterations = k;
  double gmax = 0;
  for (int i = 0; i < n; ++i) gmax = std::max(gmax, std::abs(g[i]));
  if (run->options->progress) run->options->progress(k, fx, gmax);
  if (gmax <= run->options->tol) {
    run->stop_reason = "gradient below tolerance";
    return kStopped;
  }
  double scale = std::max({std::abs(run->previous), std::abs(fx), 1.0});
  bool stalled = run->previous - fx <= kRelativeDecrease * scale;
  run->previous = fx;
  if (stalled) {
    run->stop_reason = "relative decrease of the objective below 2.2e-9";
    return kStopped;
  }
  if (k >= run->options->max_iter) {
    run->stop_reason = "iteration limit reached";
    return kStopped;
  }
  return 0;
}

bool is_line_search_end(int ret) {
  switch (ret) {
    case LBFGSERR_OUTOFINTERVAL:
    case LBFGSERR_INCORRECT_TMINMAX:
    case LBFGSERR_ROUNDING_ERROR:
    case LBFGSERR_MINIMUMSTEP:
    case LBFGSERR_MAXIMUMSTEP:
    case LBFGSERR_MAXIMUMLINESEARCH:
    case LBFGSERR_WIDTHTOOSMALL:
    case LBFGSERR_INCREASEGRADIENT:
      return true;
    default:
      return false;
  }
}

struct LbfgsFree {
  void operator()(lbfgsfloatval_t* p) const { lbfgs_free(p); }
};

}  // namespace

LogisticRegression::LogisticRegression(int classes, RowMatrix coef, Eigen::VectorXd intercept)
    : classes_(classes), coef_(std::move(coef)), intercept_(std::move(intercept)) {}

LogisticRegression LogisticRegression::fit(const SparseRows& X, const std::vector<int>& y,
                                           int classes, const FitOptions& options,
                                           FitSummary* summary) {
  if (classes < 2) throw std::invalid_argument("logistic regression needs at least two classes");
  if (static_cast<std::size_t>(X.rows()) != y.size() || y.empty()) {
    throw std::invalid_argument("logistic regression: rows and labels differ in number");
  }
  std::vector<int> seen(static_cast<std::size_t>(classes), 0);
  for (int c : y) {
    if (c < 0 || c >= classes) throw std::invalid_argument("logistic regression: bad class number");
    seen[static_cast<std::size_t>(c)] = 1;
  }
  if (std::find(seen.begin(), seen.end(), 0) != seen.end()) {
    throw std::invalid_argument("logistic regression: a class has no rows");
  }
  if (!(options.C > 0)) throw std::invalid_argument("logistic regression: C must be positive");

  // The objective walks the compressed arrays directly.
  SparseRows compressed;
  const SparseRows* rows = &X;
  if (!X.isCompressed()) {
    compressed = X;
    compressed.makeCompressed();
    rows = &compressed;
  }
  Objective objective(*rows, y, classes, options.C);
  const int n = objective.params();
  std::unique_ptr<lbfgsfloatval_t, LbfgsFree> x(lbfgs_malloc(n));
  if (!x) throw std::bad_alloc();
  std::fill(x.get(), x.get() + n, 0.0);

  lbfgs_parameter_t param;
  lbfgs_parameter_init(&param);
  param.m = 10;
  param.epsilon = 0;  // the progress callback applies the stopping rules
  param.max_iterations = 0;
  param.linesearch = LBFGS_LINESEARCH_MORETHUENTE;
  param.max_linesearch = 20;
  param.ftol = 1e-3;
  param.gtol = 0.9;

  Run run;
  run.objective = &objective;
  run.options = &options;
  double fx = 0;
  int ret = lbfgs(n, x.get(), &fx, evaluate_cb, progress_cb, &run, &param);
  FitSummary s;
  if (ret == kStopped || ret == LBFGS_SUCCESS || ret == LBFGS_ALREADY_MINIMIZED) {
    s.converged = run.stop_reason != "iteration limit reached";
    if (run.stop_reason.empty()) run.stop_reason = "gradient is zero";
  } else if (is_line_search_end(ret)) {
    // No step lowers the objective any more: the point is as good as the
    // arithmetic allows (liblbfgs has put back the last accepted point).
    s.converged = true;
    run.stop_reason = "line search ended (" + std::to_string(ret) + ")";
  } else {
    throw std::runtime_error("L-BFGS failed (" + std::to_string(ret) + ")");
  }
  s.iterations = run.iterations;
  s.evaluations = objective.evaluations;
  s.objective = fx;
  s.stop_reason = run.stop_reason;
  if (summary) *summary = s;

  const Eigen::Index F = X.cols();
  const int M = objective.M();
  RowMatrix coef = Eigen::Map<const RowMatrix>(x.get(), F, M);
  Eigen::VectorXd intercept = Eigen::Map<const Eigen::VectorXd>(x.get() + F * M, M);
  return LogisticRegression(classes, std::move(coef), std::move(intercept));
}

RowMatrix LogisticRegression::decision_function(const SparseRows& X) const {
  if (X.cols() != coef_.rows()) {
    throw std::invalid_argument("logistic regression: feature count differs from the model");
  }
  RowMatrix s = X * coef_;
  s.rowwise() += intercept_.transpose();
  return s;
}

RowMatrix LogisticRegression::predict_proba(const SparseRows& X) const {
  RowMatrix s = decision_function(X);
  RowMatrix p(s.rows(), classes_);
  for (Eigen::Index i = 0; i < s.rows(); ++i) {
    if (classes_ == 2) {
      double p1 = sigmoid(s(i, 0));
      p(i, 0) = 1.0 - p1;
      p(i, 1) = p1;
    } else {
      double top = s.row(i).maxCoeff();
      auto e = (s.row(i).array() - top).exp();
      p.row(i) = e / e.sum();
    }
  }
  return p;
}

std::vector<int> LogisticRegression::predict(const SparseRows& X) const {
  RowMatrix s = decision_function(X);
  std::vector<int> out(static_cast<std::size_t>(s.rows()));
  for (Eigen::Index i = 0; i < s.rows(); ++i) {
    if (classes_ == 2) {
      out[i] = s(i, 0) > 0 ? 1 : 0;
    } else {
      Eigen::Index best = 0;
      for (Eigen::Index k = 1; k < s.cols(); ++k) {
        if (s(i, k) > s(i, best)) best = k;
      }
      out[i] = static_cast<int>(best);
    }
  }
  return out;
}

std::string LogisticRegression::serialize() const {
  std::string out;
  write_header(out, kTag, kVersion);
  out += std::to_string(classes_) + " " + std::to_string(coef_.rows()) + "\n";
  auto row = [&out](const double* v, Eigen::Index m) {
    for (Eigen::Index k = 0; k < m; ++k) {
      if (k) out += ' ';
      append_double(out, v[k]);
    }
    out += '\n';
  };
  row(intercept_.data(), intercept_.size());
  for (Eigen::Index j = 0; j < coef_.rows(); ++j) row(coef_.row(j).data(), coef_.cols());
  return out;
}

LogisticRegression LogisticRegression::deserialize(std::string_view data) {
  LineReader in(data, "model.dat");
  in.expect_header(kTag, kVersion);
  std::string_view dims = in.line();
  auto blank = dims.find(' ');
  if (blank == std::string_view::npos) in.fail("bad dimensions");
  std::int64_t K = in.parse_int(dims.substr(0, blank));
  std::int64_t F = in.parse_int(dims.substr(blank + 1));
  if (K < 2 || F < 0 || static_cast<std::uint64_t>(F) > data.size()) in.fail("bad dimensions");
  const Eigen::Index M = K == 2 ? 1 : K;
  auto read_row = [&in](double* v, Eigen::Index m) {
    std::string_view l = in.line();
    for (Eigen::Index k = 0; k < m; ++k) {
      auto end = l.find(' ');
      if ((end == std::string_view::npos) != (k + 1 == m)) in.fail("bad number of values");
      v[k] = in.parse_double(l.substr(0, end));
      if (end != std::string_view::npos) l.remove_prefix(end + 1);
    }
  };
  Eigen::VectorXd intercept(M);
  read_row(intercept.data(), M);
  RowMatrix coef(F, M);
  for (Eigen::Index j = 0; j < F; ++j) read_row(coef.row(j).data(), M);
  in.expect_end();
  return LogisticRegression(static_cast<int>(K), std::move(coef), std::move(intercept));
}

}  // namespace vk::ai
