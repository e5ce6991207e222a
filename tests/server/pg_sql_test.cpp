// The PostgreSQL store's text work, without a server.
#include "server/pg_sql.h"

#include <gtest/gtest.h>

namespace {

using server::pg::Traduz;
using Falha = server::store::Error::TFalha;

TEST(PgSql, PlaceholdersBecomeNumberedAsSQLiteNumbersThem) {
  struct Caso {
    const char* sql;
    const char* esperado;
    std::vector<std::string> nomes;
    const char* usados;  // one digit a position
  };
  const Caso casos[] = {
      {"SELECT ?, ?", "SELECT $1, $2", {"", ""}, "11"},
      {"?3 = A OR ?3 = B OR C = ?", "$3 = A OR $3 = B OR C = $4", {"", "", "?3", ""}, "0011"},
      {"X = :P_EMP AND Y = :P_EMP AND Z = :OUTRO", "X = $1 AND Y = $1 AND Z = $2", {"P_EMP", "OUTRO"}, "11"},
      {":A, ?, :A, ?5, :B", "$1, $2, $1, $5, $6", {"A", "", "", "", "?5", "B"}, "110011"},
      {":p = :P", "$1 = $2", {"p", "P"}, "11"},  // SQLite's names tell case apart
      {":A = ?1 OR ?2 = :B", "$1 = $1 OR $2 = $3", {"A", "?2", "B"}, "111"},  // the first name a position has
      {"SELECT '?', ':x', 'it''s ?:y', ?", "SELECT '?', ':x', 'it''s ?:y', $1", {""}, "1"},
      {"SELECT E'\\'?', ?", "SELECT E'\\'?', $1", {""}, "1"},
      {"SELECT \"a?b\", :c::text, x::int", "SELECT \"a?b\", $1::text, x::int", {"c"}, "1"},
      {"SELECT 1 -- ? :x\n, ? /* ? /* :n */ ? */ ?",
       "SELECT 1 -- ? :x\n, $1 /* ? /* :n */ ? */ $2",
       {"", ""},
       "11"},
      {"SELECT $$?$$, $t$ :x $t$, ?", "SELECT $$?$$, $t$ :x $t$, $1", {""}, "1"},
      {"SELECT 1 LIMIT?", "SELECT 1 LIMIT $1", {""}, "1"},
      {"SELECT 'aberta ?", "SELECT 'aberta ?", {}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sql);
    const auto t = Traduz(c.sql);
    EXPECT_EQ(t.sql, c.esperado);
    EXPECT_EQ(t.nomes, c.nomes);
    std::string usados;
    for (bool u : t.usados) usados += u ? '1' : '0';
    EXPECT_EQ(usados, c.usados);
  }
  for (const char* fora : {"SELECT ?0", "SELECT ?65536", "SELECT ?12345678901"})
    EXPECT_ANY_THROW(Traduz(fora)) << fora;
}

TEST(PgSql, PasswordsAreTakenOutOfText) {
  struct Caso {
    const char* texto;
    const char* conninfo;
    const char* esperado;
  };
  const Caso casos[] = {
      {"host=/tmp dbname=x password=segredo user=u", "", "host=/tmp dbname=x password=*** user=u"},
      {"password = 'com \\' espaço' user=u", "", "password = *** user=u"},
      {"PASSWORD=X1 passfile=/p", "", "PASSWORD=*** passfile=/p"},
      {"postgresql://u:segredo@localhost:5432/db", "", "postgresql://u:***@localhost:5432/db"},
      {"postgres://u:p%40ss@h/db?sslmode=disable&password=outra&x=1", "",
       "postgres://u:***@h/db?sslmode=disable&password=***&x=1"},
      {"to postgresql://u@h/db and postgresql://h/db?host=/s", "",
       "to postgresql://u@h/db and postgresql://h/db?host=/s"},
      {"password authentication failed for user \"u\"", "", "password authentication failed for user \"u\""},
      // libpq quotes the piece of a URI it cannot decode
      {"invalid percent-encoded token: \"se%zzgredo\"", "postgresql://u:se%zzgredo@h/db",
       "invalid percent-encoded token: \"***\""},
      {"failed: segredo2 echoed", "host=h password=segredo2", "failed: *** echoed"},
  };
  for (const auto& c : casos) EXPECT_EQ(server::pg::SemSenha(c.texto, c.conninfo), c.esperado) << c.texto;
}

TEST(PgSql, SqlstatesGiveCodeAndKind) {
  struct Caso {
    const char* estado;
    int codigo;
    Falha falha;
  };
  const Caso casos[] = {
      {"23505", 23505, Falha::Restricao},     // unique violation
      {"23502", 23502, Falha::Restricao},     // not null
      {"23P01", -3531601, Falha::Restricao},  // exclusion
      {"40001", 40001, Falha::Ocupado},       // serialization failure
      {"40P01", -6750865, Falha::Ocupado},    // deadlock
      {"55P03", -8663763, Falha::Ocupado},    // lock not available
      {"40002", 40002, Falha::Outra},         // integrity constraint at commit: not worth trying again
      {"42601", 42601, Falha::Outra},         // syntax error
      {"", 0, Falha::Outra},
      {"2350", 0, Falha::Outra},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(server::pg::Codigo(c.estado), c.codigo) << c.estado;
    EXPECT_EQ(server::pg::Falha(c.estado), c.falha) << c.estado;
  }
}

}  // namespace
