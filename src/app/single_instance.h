#pragma once
// One running tool per user: a lock held with flock() stands for the named
// mutex, and a Unix domain socket carries the second start's call to the
// first (plain sockets: Qt's local sockets would load Qt Network and its
// libraries into every start).
// Both live in the user's private runtime folder, so no other account can
// hold or fake them, and the kernel drops the lock when its process ends.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <map>

class QSocketNotifier;

class TSingleInstance : public QObject {
  Q_OBJECT
public:
  explicit TSingleInstance(QObject *parent);
  ~TSingleInstance() override;
  // True when this is the only instance; otherwise the running one has been
  // told to come forward.
  bool SYS_CheckSingleInstance();
  void release();
  // Why the check did not give this start the instance ("" when it did).
  QString refusal() const { return refusal_; }
  // The check itself could not be made (no private folder, no lock file).
  bool failed() const { return failed_; }

signals:
  // Another start asked this instance to come forward.
  void calledByAnotherStart();

private:
  void listen(const QString &socketPath);
  void acceptCalls();
  void readCall(int fd);
  void endCall(int fd);
  bool callRunningInstance(const QString &socketPath) const;
  int lockFd_ = -1;
  int serverFd_ = -1;
  QString socketPath_;
  QSocketNotifier *server_ = nullptr;
  struct TCall {
    QSocketNotifier *notifier = nullptr;
    QByteArray received;
  };
  std::map<int, TCall> calls_; // by the connection's descriptor
  QString refusal_;
  bool failed_ = false;
};

// Per user, so two users on one machine each run their own tool.
QString SYS_InstanceName();
// $XDG_RUNTIME_DIR when it is the user's own folder with mode 0700, else a
// folder of ours under the user's cache folder, created with mode 0700.
// Empty when neither can be had.
QString SYS_InstanceFolder();
