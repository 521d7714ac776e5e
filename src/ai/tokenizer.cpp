#include "ai/tokenizer.h"

#include <mecab.h>

#include <filesystem>
#include <mutex>

namespace vk::ai {

namespace {

constexpr const char* kIpadicUtf8 = "/var/lib/mecab/dic/ipadic-utf8";

std::string default_args() {
  std::error_code ec;
  // The system's mecabrc may name another dictionary; the part-of-speech
  // rules of this module are written for IPADIC's tag set.
  if (std::filesystem::is_directory(kIpadicUtf8, ec)) return std::string("-d ") + kIpadicUtf8;
  return {};
}

std::string mecab_error() {
  const char* e = MeCab::getLastError();
  return e && *e ? e : "unknown error";
}

}  // namespace

std::string_view Morpheme::main_pos() const {
  std::string_view f = feature;
  return f.substr(0, f.find(','));
}

Tokenizer::Tokenizer(const std::string& mecab_args) {
  std::string args = mecab_args.empty() ? default_args() : mecab_args;
  model_.reset(MeCab::createModel(args.c_str()));
  if (!model_) throw TokenizerError("cannot load the MeCab dictionary: " + mecab_error());
  tagger_.reset(model_->createTagger());
  if (!tagger_) throw TokenizerError("cannot create the MeCab tagger: " + mecab_error());
}

Tokenizer::~Tokenizer() = default;

std::vector<Morpheme> Tokenizer::analyse(std::string_view text) const {
  std::vector<Morpheme> out;
  if (text.empty()) return out;
  std::unique_ptr<MeCab::Lattice> lattice(model_->createLattice());
  if (!lattice) throw TokenizerError("cannot create a MeCab lattice: " + mecab_error());
  lattice->set_sentence(text.data(), text.size());
  if (!tagger_->parse(lattice.get())) {
    throw TokenizerError(std::string("MeCab cannot analyse the text: ") + lattice->what());
  }
  for (const MeCab::Node* n = lattice->bos_node(); n; n = n->next) {
    if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE) continue;
    Morpheme m;
    m.surface.assign(n->surface, n->length);
    m.feature = n->feature ? n->feature : "";
    m.blank_before = n->rlength > n->length;
    out.push_back(std::move(m));
  }
  return out;
}

std::shared_ptr<const Tokenizer> shared_tokenizer() {
  static std::mutex mu;
  static std::shared_ptr<const Tokenizer> instance;  // guarded by mu
  std::lock_guard<std::mutex> lock(mu);
  if (!instance) instance = std::make_shared<const Tokenizer>();
  return instance;
}

std::string tokenize(const Tokenizer& tokenizer, std::string_view text) {
  std::string out;
  for (const Morpheme& m : tokenizer.analyse(text)) {
    auto pos = m.main_pos();
    if (pos == "助詞" || pos == "助動詞" || pos == "記号") continue;
    if (!out.empty()) out += ' ';
    out += m.surface;
  }
  return out;
}

}  // namespace vk::ai
