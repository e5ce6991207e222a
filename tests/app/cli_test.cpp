#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Saida {
  int rc;
  std::string out, err;
};

// Runs the remessa binary in dir with the clock fixed; stdin is not a terminal.
Saida roda(const std::string& dir, const std::string& args, const std::string& env = "") {
  const std::string cmd = "cd '" + dir + "' && " + env +
                          " '" REMESSA_BINARY "' --agora '2026-12-08 10:30:00' " + args +
                          " </dev/null 2>err.txt >out.txt";
  int st = std::system(cmd.c_str());
  auto ler = [&](const char* f) {
    std::ifstream in(dir + "/" + f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, ler("out.txt"), ler("err.txt")};
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/remessa-cli-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir = tmpl;
  }
  void TearDown() override { EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }
  void escreve(const std::string& nome, const std::string& texto) {
    std::ofstream(dir + "/" + nome) << texto;
  }
  std::string dir;
};

}  // namespace

TEST_F(Cli, DemoDatabaseGeneratesBradescoAndListsIt) {
  ASSERT_EQ(roda(dir, "init --demo").rc, 0);
  auto g = roda(dir, "gerar --empresa 01 --conta 001 --tipo cobranca --arquivo r.txt --todos");
  ASSERT_EQ(g.rc, 0) << g.err;
  EXPECT_NE(g.out.find("3 boleto(s)"), std::string::npos) << g.out;
  // Titles of the other accounts are offered too and refused by the rules.
  EXPECT_NE(g.out.find("3 marcado(s), 99 recusado(s) de 102"), std::string::npos) << g.out;
  EXPECT_NE(g.out.find("99 x Operação bloqueada! Boleto não pertence à conta corrente informada."),
            std::string::npos);
  auto r = roda(dir, "remessas --empresa 01");
  EXPECT_NE(r.out.find("r.txt"), std::string::npos) << r.out;
  auto b = roda(dir, "boletos --empresa 01 --remessa 1");
  EXPECT_NE(b.out.find("Enviado - Sem Retorno"), std::string::npos) << b.out;

  // The same path again: the overwrite question is answered No without a terminal.
  auto again = roda(dir, "gerar --empresa 01 --conta 002 --arquivo r.txt --todos");
  EXPECT_EQ(again.rc, 2);
  EXPECT_NE(again.err.find("Arquivo já existe. Deseja gravar por cima?"), std::string::npos) << again.err;
}

TEST_F(Cli, ErrorsSayWhatInTheCataloguesWordsAndStoreNothing) {
  ASSERT_EQ(roda(dir, "init --demo").rc, 0);
  // An account of a bank that no writer takes, with a title to send.
  escreve("sem-leiaute.json", R"({"BANCO": [{"CDBANCO": "123", "NMBANCO": "SEM LEIAUTE"}],
    "CONTCORR": [{"CDREDUCONT": "900", "CDEMPRESA": "01", "CDBANCO": "123", "CDAGENCIA": "1234",
                  "CDCONTCORR": "00123459", "DSCONTCORR": "Sem leiaute", "CDBANCCNAB": "123",
                  "CDBANCOCONV": "123", "CDFILIAL": "0001"}],
    "BOLETOREC": [{"CDFILIAL": "0001", "NRLANBOLREC": "9001", "CDEMPRESA": "01", "CDCLIENTE": "C001",
                   "CDREDUCONT": "900", "DTVENBOLREC": "2026-12-20", "DTEMISBOLREC": "2026-12-01",
                   "VRFINALBREC": 100.0, "IDSITUCNABR": "00", "CDNOSNUMREC": "1", "CDCARTCOBBOL": "09",
                   "IDCARTCOBREC": "1", "IDIMPRBOLBOL": "E", "CDFILIBOLREC": "0001"}]})");
  ASSERT_EQ(roda(dir, "import sem-leiaute.json").rc, 0);
  struct Case {
    std::string args, mensagem;
  } cases[] = {
      {"gerar --empresa 01 --conta 002 --arquivo nao/existe.txt --todos", "Arquivo ou diretório não existe."},
      {"gerar --empresa 01 --conta 002 --arquivo . --todos", "Arquivo deve ser informado."},
      {"gerar --empresa 01 --conta 900 --arquivo x.txt --todos",
       "Não existe remessa para o banco da conta corrente informada."},
      {"gerar --empresa 01 --conta 999 --arquivo x.txt --todos", "Conta corrente não cadastrada."},
      {"gerar --empresa 09 --conta 001 --arquivo x.txt --todos", "Empresa não cadastrada."},
      {"gerar --empresa 01 --conta 001 --arquivo x.txt --todos", "Tipo deve ser informado."},
      {"--db outro.db remessas --empresa 01", "Banco de dados não encontrado"},
  };
  for (const auto& c : cases) {
    auto s = roda(dir, c.args);
    EXPECT_NE(s.rc, 0) << c.args;
    EXPECT_NE(s.err.find(c.mensagem), std::string::npos) << c.args << "\n" << s.err;
  }
  auto r = roda(dir, "remessas --empresa 01");
  EXPECT_EQ(r.out.find("x.txt"), std::string::npos) << r.out;
  EXPECT_NE(std::system(("test -e '" + dir + "/x.txt'").c_str()), 0);
}

TEST_F(Cli, ImportIsAllOrNothingAndNamesTheRow) {
  ASSERT_EQ(roda(dir, "init").rc, 0);
  escreve("ok.json", R"({"EMPRESA": [{"CDEMPRESA": "01", "NMEMPRESA": "São João"}]})");
  escreve("ruim.json", R"({"EMPRESA": [{"CDEMPRESA": "02"}, {"CDEMPRESA": "03", "NAOEXISTE": "x"}]})");
  escreve("quebrado.json", R"({"EMPRESA": [)");
  EXPECT_EQ(roda(dir, "import ok.json").rc, 0);
  auto ruim = roda(dir, "import ruim.json");
  EXPECT_NE(ruim.rc, 0);
  EXPECT_NE(ruim.err.find("linha 2"), std::string::npos) << ruim.err;
  EXPECT_NE(ruim.err.find("NAOEXISTE"), std::string::npos) << ruim.err;
  EXPECT_NE(roda(dir, "import quebrado.json").rc, 0);
  escreve("corrompido.db", "isto não é um banco de dados, mas tem bytes suficientes para o cabeçalho....");
  auto c = roda(dir, "--db corrompido.db remessas --empresa 01");
  EXPECT_NE(c.rc, 0);
  EXPECT_FALSE(c.err.empty());
}

// The demo writes a file for every bank that has a writer; each one must be a
// file the bank would read: records of its length, each ended by CR LF.
TEST_F(Cli, DemoWritesTheCaixaFile) {
  auto d = roda(dir, "demo");
  ASSERT_EQ(d.rc, 0) << d.out << d.err;
  EXPECT_NE(d.out.find("Remessa_BcoCaixa"), std::string::npos) << d.out;
  std::ifstream in(dir + "/demo-out/remessa-104-019.txt", std::ios::binary);
  const std::string texto(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(texto.size(), 13u * 242);  // 3 titles with P, Q and R, two headers, two trailers
  for (size_t i = 0; i < texto.size(); i += 242) EXPECT_EQ(texto.substr(i + 240, 2), "\r\n") << i;
  EXPECT_EQ(texto.substr(0, 8), "10400000");
  EXPECT_EQ(texto.substr(52, 6), "012345");  // agency 1234 with its check digit 5
}

TEST_F(Cli, StoredBatchCommandsAndTheBordero) {
  ASSERT_EQ(roda(dir, "init --demo").rc, 0);
  ASSERT_EQ(roda(dir, "gerar --empresa 01 --conta 001 --tipo cobranca --arquivo r.txt --todos").rc, 0);

  // The filter's criteria as options; a check that fails speaks the catalogue's words.
  EXPECT_NE(roda(dir, "remessas --empresa 01 --data-ini 08/12/2026 --data-fin 08/12/2026").out.find("r.txt"),
            std::string::npos);
  EXPECT_EQ(roda(dir, "remessas --empresa 01 --data-ini 01/12/2026 --data-fin 07/12/2026").out.find("r.txt"),
            std::string::npos);
  auto mal = roda(dir, "remessas --empresa 01 --doc-ini 200 --doc-fin 100");
  EXPECT_EQ(mal.rc, 1);
  EXPECT_NE(mal.err.find("Número inicial deve ser menor ou igual ao número final."), std::string::npos)
      << mal.err;

  auto alt = roda(dir, "alterar --remessa 1 --boleto 0001/1001 --sim");
  ASSERT_EQ(alt.rc, 0) << alt.err;
  EXPECT_NE(alt.out.find("0001/1001        150,37         Alterado/Enviado - Sem Retorno"), std::string::npos)
      << alt.out;

  auto can = roda(dir, "cancelar --remessa 1 --boleto 0001/1002 --sim");
  ASSERT_EQ(can.rc, 0) << can.err;
  EXPECT_EQ(can.out.find("0001/1002"), std::string::npos) << can.out;
  EXPECT_NE(can.out.find("Boleto(s) excluído(s) da remessa com sucesso."), std::string::npos) << can.out;

  auto b = roda(dir, "bordero --remessa 1 --saida b.pdf");
  ASSERT_EQ(b.rc, 0) << b.err;
  ASSERT_EQ(std::system(("pdftotext -layout '" + dir + "/b.pdf' '" + dir + "/t.txt'").c_str()), 0);
  std::ifstream in(dir + "/t.txt");
  std::string txt((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(txt.find("Maria da Graça Ribeiro"), std::string::npos) << txt;
  EXPECT_EQ(txt.find("Ñandú"), std::string::npos) << txt;  // taken out of the batch
  EXPECT_NE(txt.find("Quantidade de boletos: 2"), std::string::npos) << txt;
  EXPECT_NE(txt.find("Valor total: 601,48"), std::string::npos) << txt;
}

namespace {

std::string conteudo(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(ausente)");
}

// The names in dir, one a line, without the harness's own output files.
std::string pasta(const std::string& dir) {
  std::string cmd = "ls -A '" + dir + "' | grep -v -x -e out.txt -e err.txt";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

}  // namespace

// The stored file comes back byte for byte, to its path or elsewhere, and
// an existing file is only written over on the operator's word.
TEST_F(Cli, ArquivoWritesTheStoredFileAgain) {
  ASSERT_EQ(roda(dir, "init --demo").rc, 0);
  ASSERT_EQ(roda(dir, "gerar --empresa 01 --conta 001 --tipo cobranca --arquivo r.txt --todos").rc, 0);
  const std::string original = conteudo(dir + "/r.txt");
  ASSERT_GT(original.size(), 400u);
  struct Case {
    const char* nome;
    std::string antes;  // r.txt before the command; empty: none
    std::string args;
    int rc;
    std::string alvo, depois;
  } cases[] = {
      {"missing file", "", "arquivo --remessa 1", 0, "r.txt", original},
      {"changed file, No", "mudado", "arquivo --remessa 1", 2, "r.txt", "mudado"},
      {"changed file, Yes", "mudado", "arquivo --remessa 1 --sim", 0, "r.txt", original},
      {"another path", "mudado", "arquivo --empresa 01 --remessa 1 --saida copia.txt", 0, "copia.txt",
       original},
      {"no such batch", "mudado", "arquivo --empresa 01 --remessa 7", 1, "r.txt", "mudado"},
  };
  for (const auto& c : cases) {
    std::remove((dir + "/r.txt").c_str());
    if (!c.antes.empty()) escreve("r.txt", c.antes);
    auto s = roda(dir, c.args);
    EXPECT_EQ(s.rc, c.rc) << c.nome << "\n" << s.err;
    EXPECT_EQ(conteudo(dir + "/" + c.alvo), c.depois) << c.nome;
  }
}

// A run killed after its commit, before its file took its place: the next
// command puts the file there from what the run left or from the store.
TEST_F(Cli, CrashAfterCommitIsFinishedByTheNextCommand) {
  struct Case {
    const char* nome;
    const char* mexe;  // shell run on the staged file before the next command
    const char* aviso;
  } cases[] = {
      {"staged file intact", "true", "foi posto no lugar"},
      {"staged file gone", "rm -f r.txt.parcial-*", "gravado de novo a partir do guardado"},
      {"staged file cut short", "truncate -s 100 r.txt.parcial-*", "gravado de novo a partir do guardado"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'/*").c_str()), 0);
    ASSERT_EQ(roda(dir, "init --demo").rc, 0);
    const std::string gerar = "gerar --empresa 01 --conta 001 --tipo cobranca --arquivo r.txt --todos";
    ASSERT_EQ(std::system(("cd '" + dir +
                           "' && REMESSA_TESTE_MORRE_APOS_COMMIT=1 '" REMESSA_BINARY
                           "' --agora '2026-12-08 10:30:00' " +
                           gerar + " >/dev/null 2>&1; test $? -eq 9")
                              .c_str()),
              0)
        << c.nome;
    EXPECT_EQ(conteudo(dir + "/r.txt"), "(ausente)") << c.nome;
    ASSERT_EQ(std::system(("cd '" + dir + "' && " + c.mexe).c_str()), 0) << c.nome;
    auto s = roda(dir, "remessas --empresa 01");
    EXPECT_EQ(s.rc, 0) << c.nome << s.err;
    EXPECT_NE(s.err.find(c.aviso), std::string::npos) << c.nome << "\n" << s.err;
    ASSERT_EQ(roda(dir, "arquivo --remessa 1 --saida guardado.txt").rc, 0) << c.nome;
    EXPECT_EQ(conteudo(dir + "/r.txt"), conteudo(dir + "/guardado.txt")) << c.nome;
    EXPECT_EQ(pasta(dir).find("parcial"), std::string::npos) << c.nome << "\n" << pasta(dir);
    // Finished once: the next command has nothing to say.
    EXPECT_EQ(roda(dir, "remessas --empresa 01").err, "") << c.nome;
  }
}

// A simulation answers as the run would, and leaves the store, the batch
// numbers and the folder as they were.
TEST_F(Cli, SimulationStoresNothing) {
  ASSERT_EQ(roda(dir, "init --demo").rc, 0);
  escreve("existe.txt", "velho");
  auto estado = [&] {
    return roda(dir, "remessas --empresa 01").out + roda(dir, "boletos --empresa 01").out + pasta(dir);
  };
  const std::string antes = estado();
  struct Case {
    std::string args;
    int rc;
    const char* saida;
  } cases[] = {
      {"--conta 001 --tipo cobranca --arquivo r.txt --todos", 0, "3 boleto(s)"},
      {"--conta 001 --tipo cobranca --arquivo existe.txt --todos --nao", 2, ""},
      {"--conta 001 --tipo cobranca --arquivo existe.txt --todos --sim", 0, "Arquivo: existe.txt"},
      {"--conta 999 --arquivo r.txt --todos", 1, ""},
      {"--conta 001 --tipo cobranca --arquivo nao/existe.txt --todos", 1, ""},
  };
  for (const auto& c : cases) {
    auto s = roda(dir, "gerar --empresa 01 --simular " + c.args);
    EXPECT_EQ(s.rc, c.rc) << c.args << "\n" << s.err;
    EXPECT_NE(s.out.find(c.saida), std::string::npos) << c.args << "\n" << s.out;
    EXPECT_EQ(estado(), antes) << c.args;
    EXPECT_EQ(conteudo(dir + "/existe.txt"), "velho");
  }
  // No number was drawn: the real run is batch 1, sequence 1.
  auto g = roda(dir, "gerar --empresa 01 --conta 001 --tipo cobranca --arquivo r.txt --todos");
  EXPECT_NE(g.out.find("Remessa 1 (sequência 1,"), std::string::npos) << g.out;
}

// The demo answers its Bradesco and Banco do Brasil batches and reads both
// answers; a file read again, for another account, or cut short changes nothing.
TEST_F(Cli, ReturnFilesCloseTheLoop) {
  auto d = roda(dir, "demo");
  ASSERT_EQ(d.rc, 0) << d.out << d.err;
  const std::string db = "--db demo-out/demo.db ";
  auto b = roda(dir, db + "boletos --empresa 01");
  for (const char* s : {"Enviado - Retorno OK", "Enviado - Retorno com Erro", "motivos 48",
                        "Baixado via CNAB", "pago 150,37 em 08/12/2026"})
    EXPECT_NE(b.out.find(s), std::string::npos) << s << "\n" << b.out;
  auto l = roda(dir, db + "retornos --empresa 01");
  EXPECT_NE(l.out.find("Bradesco 400"), std::string::npos) << l.out;
  EXPECT_NE(l.out.find("CNAB 240"), std::string::npos) << l.out;

  struct Case {
    std::string args;
    int rc;
    std::string diz;
  } cases[] = {
      {"retorno demo-out/retorno-237-001.ret", 0, "já foi lido"},
      {"retorno demo-out/retorno-237-001.ret --empresa 01 --conta 007", 1, "de outra conta"},
      {"retorno curto.ret", 1, "está incompleto"},
      {"retorno demo-out/remessa-237-001.txt", 1, "não é um arquivo retorno"},
  };
  {
    std::ifstream in(dir + "/demo-out/retorno-001-007.ret", std::ios::binary);
    const std::string t(std::istreambuf_iterator<char>(in), {});
    escreve("curto.ret", t.substr(0, t.size() - 242));  // without its file trailer
  }
  const std::string antes = roda(dir, db + "boletos --empresa 01").out;
  for (const auto& c : cases) {
    auto r = roda(dir, db + c.args);
    EXPECT_EQ(r.rc, c.rc) << c.args << "\n" << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.diz), std::string::npos) << c.args << "\n" << r.out << r.err;
  }
  EXPECT_EQ(roda(dir, db + "boletos --empresa 01").out, antes);
  auto v = roda(dir, "ver demo-out/retorno-237-001.ret");
  EXPECT_EQ(v.rc, 0) << v.out;
  EXPECT_NE(v.out.find("Bradesco 400, 3 ocorrência(s)"), std::string::npos) << v.out;
}

// The store named once in the environment, --db still winning; a connection
// string is told apart from a missing file, and its password never shown.
TEST_F(Cli, TheStoreComesFromTheEnvironmentUnlessGiven) {
  ASSERT_EQ(roda(dir, "--db loja.db init --demo").rc, 0);
  EXPECT_NE(roda(dir, "empresas", "REMESSA_DB=loja.db").out.find("01"), std::string::npos);
  EXPECT_EQ(roda(dir, "--db outra.db empresas", "REMESSA_DB=loja.db").rc, 1);
  auto pg = roda(dir, "empresas", "REMESSA_DB='postgresql://op:segredo@localhost/remessa'");
  EXPECT_EQ(pg.rc, 1);
  EXPECT_NE(pg.err.find("PostgreSQL"), std::string::npos) << pg.err;
  EXPECT_EQ(pg.err.find("segredo"), std::string::npos) << pg.err;
  auto init = roda(dir, "--db 'host=/nenhum dbname=x password=segredo' init");
  EXPECT_EQ((init.out + init.err).find("segredo"), std::string::npos) << init.out << init.err;
}
