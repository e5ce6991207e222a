#include "server/pg_sql.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

namespace server::pg {

namespace {

bool Ident(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}
bool Digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Where the quoted text, identifier or comment that opens at i ends (one
// past its last character); i itself when nothing opens there. Placeholders
// inside any of them are text, not values.
size_t Opaque(std::string_view s, size_t i) {
  const size_t n = s.size();
  const char c = s[i];
  const char next = i + 1 < n ? s[i + 1] : '\0';
  if (c == '\'') {
    // E'...' takes backslash escapes; a doubled quote is the quote itself
    // in both, and reads here as two literals side by side.
    const bool esc = i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') && (i < 2 || !Ident(s[i - 2]));
    size_t j = i + 1;
    while (j < n && s[j] != '\'') j += esc && s[j] == '\\' ? 2 : 1;
    return std::min(j + 1, n);
  }
  if (c == '"') {
    size_t j = s.find('"', i + 1);
    return j == std::string_view::npos ? n : j + 1;
  }
  if (c == '-' && next == '-') {
    size_t j = s.find('\n', i);
    return j == std::string_view::npos ? n : j + 1;
  }
  if (c == '/' && next == '*') {
    int depth = 0;  // PostgreSQL's block comments nest
    size_t j = i;
    while (j < n) {
      if (s.compare(j, 2, "/*") == 0) {
        ++depth;
        j += 2;
      } else if (s.compare(j, 2, "*/") == 0) {
        j += 2;
        if (--depth == 0) return j;
      } else {
        ++j;
      }
    }
    return n;
  }
  if (c == '$' && (i == 0 || !Ident(s[i - 1]))) {
    // $tag$ ... $tag$, with an empty tag or an identifier's
    size_t j = i + 1;
    if (j < n && Digit(s[j])) return i;  // $1: a position, not a quote
    while (j < n && s[j] != '$' && Ident(s[j])) ++j;
    if (j >= n || s[j] != '$') return i;
    std::string_view tag = s.substr(i, j - i + 1);
    size_t end = s.find(tag, j + 1);
    return end == std::string_view::npos ? n : end + tag.size();
  }
  return i;
}

// The half-open ranges of the password values in text.
std::vector<std::pair<size_t, size_t>> Senhas(std::string_view s) {
  std::vector<std::pair<size_t, size_t>> out;
  // scheme://user:password@host: the user info ends at the authority's last '@'
  for (size_t p = s.find("://"); p != std::string_view::npos; p = s.find("://", p + 3)) {
    const size_t ini = p + 3;
    size_t fim = s.find_first_of("/?# \t\r\n'\"", ini);
    if (fim == std::string_view::npos) fim = s.size();
    const size_t arroba = s.substr(0, fim).rfind('@');
    if (arroba == std::string_view::npos || arroba < ini) continue;
    const size_t dois = s.find(':', ini);
    if (dois < arroba) out.emplace_back(dois + 1, arroba);
  }
  // password=value, in a keyword/value string or a URI's query
  std::string lower(s);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::string_view key = "password";
  for (size_t k = lower.find(key); k != std::string::npos; k = lower.find(key, k + 1)) {
    if (k > 0 && Ident(s[k - 1])) continue;
    size_t j = k + key.size();
    while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j >= s.size() || s[j] != '=') continue;
    ++j;
    while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    size_t fim = j;
    if (j < s.size() && s[j] == '\'') {
      for (fim = j + 1; fim < s.size() && s[fim] != '\''; ++fim)
        if (s[fim] == '\\') ++fim;
      fim = std::min(fim + 1, s.size());
    } else {
      while (fim < s.size() && !std::isspace(static_cast<unsigned char>(s[fim])) && s[fim] != '&') ++fim;
    }
    if (fim > j) out.emplace_back(j, fim);
  }
  return out;
}

}  // namespace

TTraducao Traduz(std::string_view s) {
  TTraducao t;
  std::map<std::string, int, std::less<>> porNome;
  auto usa = [&t](int n, std::string nome) {
    if (n < 1 || n > 65535) throw store::Error(0, "placeholder number out of range (1 to 65535): " + nome);
    if (static_cast<int>(t.nomes.size()) < n) {
      t.nomes.resize(n);
      t.usados.resize(n);
    }
    if (!t.usados[n - 1]) t.nomes[n - 1] = std::move(nome);
    t.usados[n - 1] = true;
    // "LIMIT?" must not become the identifier LIMIT$1
    if (!t.sql.empty() && Ident(t.sql.back())) t.sql += ' ';
    t.sql += '$' + std::to_string(n);
  };
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const char c = s[i];
    if (size_t fim = Opaque(s, i); fim != i) {
      t.sql.append(s.substr(i, fim - i));
      i = fim;
    } else if (Ident(c)) {
      size_t j = i;
      while (j < n && Ident(s[j])) ++j;
      t.sql.append(s.substr(i, j - i));
      i = j;
    } else if (c == '?') {
      size_t j = i + 1;
      while (j < n && Digit(s[j])) ++j;
      if (j == i + 1) {
        usa(static_cast<int>(t.nomes.size()) + 1, "");
      } else {
        std::string nome(s.substr(i, j - i));
        usa(j - i > 6 ? 0 : std::stoi(nome.substr(1)), nome);
      }
      i = j;
    } else if (c == ':' && i + 1 < n && s[i + 1] == ':') {
      t.sql += "::";  // a cast
      i += 2;
    } else if (c == ':' && i + 1 < n && Ident(s[i + 1]) && s[i + 1] != '$') {
      size_t j = i + 1;
      while (j < n && Ident(s[j]) && s[j] != '$') ++j;
      std::string nome(s.substr(i + 1, j - i - 1));
      auto it = porNome.find(nome);
      const int pos = it != porNome.end() ? it->second : static_cast<int>(t.nomes.size()) + 1;
      porNome.emplace(nome, pos);
      usa(pos, nome);
      i = j;
    } else {
      t.sql += c;
      ++i;
    }
  }
  return t;
}

std::string SemSenha(std::string_view text, std::string_view conninfo) {
  std::string s(text);
  auto faixas = Senhas(s);
  // From the end, so the earlier ranges stay where they were.
  std::sort(faixas.begin(), faixas.end());
  for (auto it = faixas.rbegin(); it != faixas.rend(); ++it)
    s.replace(it->first, it->second - it->first, "***");
  for (auto [ini, fim] : Senhas(conninfo)) {
    std::string_view senha = conninfo.substr(ini, fim - ini);
    if (senha.empty()) continue;
    for (size_t p = s.find(senha); p != std::string::npos; p = s.find(senha, p + 3))
      s.replace(p, senha.size(), "***");
  }
  return s;
}

int Codigo(std::string_view sqlstate) {
  if (sqlstate.size() != 5) return 0;
  if (std::all_of(sqlstate.begin(), sqlstate.end(), Digit)) return std::stoi(std::string(sqlstate));
  int v = 0;
  for (char c : sqlstate) {
    const int d = Digit(c) ? c - '0' : (c >= 'A' && c <= 'Z') ? c - 'A' + 10 : -1;
    if (d < 0) return 0;
    v = v * 36 + d;
  }
  return -v;
}

store::Error::TFalha Falha(std::string_view sqlstate) {
  if (sqlstate == "40001" || sqlstate == "40P01" || sqlstate == "55P03") return store::Error::TFalha::Ocupado;
  if (sqlstate.size() == 5 && sqlstate.substr(0, 2) == "23") return store::Error::TFalha::Restricao;
  // disk_full; read_only_sql_transaction (a standby, or a read-only session)
  if (sqlstate == "53100") return store::Error::TFalha::Cheio;
  if (sqlstate == "25006") return store::Error::TFalha::SomenteLeitura;
  return store::Error::TFalha::Outra;
}

}  // namespace server::pg
