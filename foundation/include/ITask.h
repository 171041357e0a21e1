// The task interface shared by the program and the task-pool library. The
// library calls these operations by virtual slot, so their order is part of
// the binary interface: destructor, Run, Execute, Release. Header-only and
// free of other dependencies, so a shared library can use it on its own.
#pragma once

class ITask {
 public:
  // Answers true while the pool that runs the task is stopping.
  class IStopChecker {
   public:
    virtual ~IStopChecker() = default;
    virtual bool IsStopped() = 0;
  };

  virtual ~ITask() = default;
  virtual void Run() {}
  // False means finished: the pool then calls Release. True asks the pool to
  // queue the same task again.
  virtual bool Execute(IStopChecker* stopChecker) {
    Run();
    return false;
  }
  virtual void Release() { delete this; }
};
