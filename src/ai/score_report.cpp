#include "ai/score_report.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "common/text.h"

namespace vk::ai {

namespace {

std::string pad_left(const std::string& s, std::size_t width) {
  std::size_t len = text::count_chars(s);
  return len >= width ? s : std::string(width - len, ' ') + s;
}

std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %9.2f", v);
  return buf;
}

std::string count(std::size_t v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %9zu", v);
  return buf;
}

double ratio(double a, double b) { return b == 0 ? 0.0 : a / b; }

}  // namespace

std::string score_report(const std::vector<int>& actual, const std::vector<int>& predicted,
                         const std::vector<std::string>& names) {
  if (actual.size() != predicted.size()) throw std::invalid_argument("score report: sizes differ");
  const std::size_t k = names.size();
  std::vector<double> correct(k, 0), in_actual(k, 0), in_predicted(k, 0);
  for (std::size_t i = 0; i < actual.size(); ++i) {
    auto a = static_cast<std::size_t>(actual[i]);
    auto p = static_cast<std::size_t>(predicted[i]);
    if (a >= k || p >= k) throw std::invalid_argument("score report: class out of range");
    ++in_actual[a];
    ++in_predicted[p];
    if (a == p) ++correct[a];
  }
  for (std::size_t c = 0; c < k; ++c) {
    if (in_actual[c] == 0 && in_predicted[c] == 0) {
      throw std::runtime_error("category '" + names[c] +
                               "' is neither in the test data nor among its predictions");
    }
  }

  std::size_t width = 12;
  for (const auto& name : names) width = std::max(width, text::count_chars(name));
  const std::size_t total = actual.size();

  std::string out = std::string(width, ' ') + " " + " precision" + "    recall" + "  f1-score" +
                    "   support" + "\n\n";
  double macro_p = 0, macro_r = 0, macro_f = 0, weighted_p = 0, weighted_r = 0, weighted_f = 0;
  double all_correct = 0;
  for (std::size_t c = 0; c < k; ++c) {
    double p = ratio(correct[c], in_predicted[c]);
    double r = ratio(correct[c], in_actual[c]);
    double f = ratio(2 * p * r, p + r);
    out += pad_left(names[c], width) + " " + number(p) + number(r) + number(f) +
           count(static_cast<std::size_t>(in_actual[c])) + "\n";
    macro_p += p;
    macro_r += r;
    macro_f += f;
    weighted_p += p * in_actual[c];
    weighted_r += r * in_actual[c];
    weighted_f += f * in_actual[c];
    all_correct += correct[c];
  }
  const double kk = static_cast<double>(k);
  const double n = static_cast<double>(total);
  out += "\n";
  out += pad_left("accuracy", width) + " " + std::string(20, ' ') + number(ratio(all_correct, n)) +
         count(total) + "\n";
  out += pad_left("macro avg", width) + " " + number(macro_p / kk) + number(macro_r / kk) +
         number(macro_f / kk) + count(total) + "\n";
  out += pad_left("weighted avg", width) + " " + number(ratio(weighted_p, n)) +
         number(ratio(weighted_r, n)) + number(ratio(weighted_f, n)) + count(total) + "\n";
  return out;
}

}  // namespace vk::ai
