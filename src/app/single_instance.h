#pragma once
// One running tool per user: a lock file stands for the named mutex, and a
// local socket carries the second start's call to the first.
#include <QLockFile>
#include <QObject>
#include <memory>

class QLocalServer;

class TSingleInstance : public QObject {
  Q_OBJECT
public:
  explicit TSingleInstance(QObject *parent);
  ~TSingleInstance() override;
  // True when this is the only instance; otherwise the running one has been
  // told to come forward.
  bool SYS_CheckSingleInstance();
  void release();

signals:
  // Another start asked this instance to come forward.
  void calledByAnotherStart();

private:
  void readCall();
  std::unique_ptr<QLockFile> lock_;
  QLocalServer *server_ = nullptr;
};

// Per user, so two users on one machine each run their own tool.
QString SYS_InstanceName();
