// What does not answer is named: an adapter that freezes while its port
// opens, a silent instrument that identify passes in circuit; log --follow
// without a log says so. (The frozen simulator and the silent instrument of
// every command are rows of the output shape's table; bench_cli_waits times
// them.)
#include "cli_run.h"
#include "sim_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

// An adapter server that answers its first few requests (a listing's
// INFO, an open's INFO and OPEN) and then nothing, on any connection, as
// an adapter that freezes while its port opens.
class TFreezingAdapter : public QObject {
public:
  explicit TFreezingAdapter(int answered) : answersLeft(answered) {
    connect(&server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *client = server.nextPendingConnection()) {
        connect(client, &QTcpSocket::readyRead, client, [this, client] {
          while (client->canReadLine()) {
            const QByteArray request = client->readLine().trimmed();
            if (answersLeft-- > 0)
              client->write(request == "INFO" ? "INFO FREEZE1 0 TMV-480Z\n" : "OK\n");
          }
        });
      }
    });
    server.listen(QHostAddress::LocalHost);
  }
  QString endpoint() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }

private:
  QTcpServer server;
  int answersLeft;
};

// On a thread of its own, so the test can wait for the tool meanwhile.
class TFreezingAdapterThread {
public:
  explicit TFreezingAdapterThread(int answered) {
    context.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(
        &context, [this, answered] { adapter = std::make_unique<TFreezingAdapter>(answered); },
        Qt::BlockingQueuedConnection);
  }
  ~TFreezingAdapterThread() {
    QMetaObject::invokeMethod(
        &context, [this] { adapter.reset(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
  }
  QString endpoint() const { return adapter->endpoint(); }

private:
  QThread thread;
  QObject context;
  std::unique_ptr<TFreezingAdapter> adapter;
};

QProcessEnvironment withAdapters(const QString &endpoint) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), endpoint);
  return env;
}

QString lineOf(const QString &out, const QString &start) {
  return out.section(start, 1).section(u'\n', 0, 0);
}

struct TFreezeCase {
  const char *name;
  int answered; // requests answered before the adapter freezes
  QStringList args;
};
void PrintTo(const TFreezeCase &c, std::ostream *os) { *os << c.name; }

class CliFreezingAdapter : public testing::TestWithParam<TFreezeCase> {};

// Listed, then frozen while it opens: named as a frozen adapter, never as
// "in use by another program" or a failed pin write. update --all names it
// on the adapter's line.
TEST_P(CliFreezingAdapter, IsNamedAsOne) {
  const TFreezeCase &c = GetParam();
  const TFreezingAdapterThread adapter(c.answered);
  const TRun run = runCli(c.args, withAdapters(adapter.endpoint()));
  EXPECT_EQ(run.exitCode, 1);
  if (c.args.contains(QStringLiteral("--all"))) {
    EXPECT_TRUE(
        lineOf(run.out, QStringLiteral("FREEZE1: ")).contains(QStringLiteral(" result=FAIL code=953 ")))
        << run.out.toStdString();
  } else {
    EXPECT_TRUE(run.out.contains(QStringLiteral("result=FAIL\ncode=953\nmessage=ADAPTER DOES NOT ANSWER: ")))
        << run.out.toStdString();
  }
  EXPECT_FALSE(run.err.contains(QLatin1String("in use by another program"))) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Opening, CliFreezingAdapter,
    testing::Values(
        TFreezeCase{"identify_without_an_answer_to_open", 2, {QStringLiteral("identify")}},
        TFreezeCase{"identify_after_open", 3, {QStringLiteral("identify")}},
        TFreezeCase{"params_after_open", 3, {QStringLiteral("params")}},
        TFreezeCase{"update_after_open", 3, {QStringLiteral("update")}},
        TFreezeCase{"update_all_after_open", 3, {QStringLiteral("update"), QStringLiteral("--all")}},
        TFreezeCase{"measure_after_open", 3, {QStringLiteral("doctor"), QStringLiteral("--measure")}}),
    [](const testing::TestParamInfo<TFreezeCase> &p) { return std::string(p.param.name); });

// A silent instrument is no reason for identify to stop: the part is
// reached in circuit all the same.
TEST(CliWaits, IdentifyGoesOnInCircuitPastASilentInstrument) {
  TSimProcess sim(QStringLiteral("SILENT2"), QStringLiteral("G01.05"), {QStringLiteral("--blank")});
  ASSERT_FALSE(sim.endpoint.isEmpty());
  const TRun identify = runCli({QStringLiteral("identify")}, withAdapters(sim.endpoint));
  EXPECT_EQ(identify.exitCode, 0) << identify.out.toStdString() << identify.err.toStdString();
  EXPECT_TRUE(identify.out.startsWith(QStringLiteral("firmware=none\nserial=none\npart=PIC24EP512GP806")))
      << identify.out.toStdString();
}

// With no window writing a log, --follow says so and waits for one. The
// tool is a copy in a folder of the test's own, whose Temp folder no window
// of another test writes in.
TEST(CliWaits, FollowWithoutALogSaysSoAndWaits) {
  const QTemporaryDir folder;
  const QString tool = folder.filePath(QStringLiteral("korvanite-cli"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANITE_CLI_PATH), tool));
  QProcess follow;
  follow.start(tool, {QStringLiteral("log"), QStringLiteral("--follow")});
  ASSERT_TRUE(follow.waitForStarted());
  QByteArray said;
  QElapsedTimer clock;
  clock.start();
  while (!said.contains('\n') && clock.elapsed() < 5000 && follow.state() == QProcess::Running) {
    follow.waitForReadyRead(200);
    said += follow.readAllStandardError();
  }
  EXPECT_EQ(follow.state(), QProcess::Running) << "it waits for the next log";
  EXPECT_TRUE(said.startsWith("no log is being written (no window runs): waiting for the next one in "))
      << said.toStdString();
  follow.terminate();
  follow.waitForFinished(5000);
}

} // namespace
