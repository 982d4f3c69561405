// The files of the survey, followed: which ones (those given, or the data
// files of the folder written today and those made while it runs), a walk
// of each on a thread of its own (vxexport's walk, see position_feed.h) as
// it grows, told by inotify, and a new generation of the log whenever what
// was told cannot stand (a file changed behind the walk, a file gone or
// replaced, the first fix of a survey drawn without one).
#pragma once
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "live_options.h"
#include "position_feed.h"
#include "survey_log.h"

class SurveyFollower {
 public:
  SurveyFollower(const LiveOptions& options, SurveyLog& log);
  ~SurveyFollower();
  SurveyFollower(const SurveyFollower&) = delete;
  SurveyFollower& operator=(const SurveyFollower&) = delete;

  // Finds the files, watches their folders and starts the walks; false with
  // the reason when the folder or a file given cannot be read.
  bool start(std::string* error);
  // Follows the files until stopFd can be read (or is closed).
  void run(int stopFd);
  // Ends the walks.
  void stop();

  // Called with the system of each generation, before its walks start
  // (the background picture is placed in it).
  std::function<void(const LiveSystem&)> onSystem;
  // The paths of the files followed now, in survey order.
  std::vector<std::string> paths() const;

 private:
  struct Followed;
  bool dataFileName(const std::string& name) const;
  bool addFile(const std::string& path, bool given, std::string* error);
  void startWalk(Followed* f);
  void startWalks();
  void stopWalks();
  void restart();
  void readWatch();
  void lookForNewFiles();
  void requestRestart();
  int watchFolder(const std::string& dir);

  const LiveOptions& options_;
  SurveyLog& log_;
  LiveSystem system_;
  std::vector<std::unique_ptr<Followed>> files_;
  std::vector<std::pair<int, std::string>> folders_;  // inotify watch, folder
  int inotify_ = -1;
  int wake_ = -1;  // an eventfd the walks write to ask for a new generation
  std::atomic<bool> restartAsked_{false};
  bool given_ = false;  // files were named: no others join
};
