// The files of the survey, followed: which ones (those given, or the data
// files of the folder written today and those made while it runs), each
// read as it grows, told by inotify (vxexport's positions on it, see
// position_feed.h), all on the thread that runs the follower; and a new
// generation of the log whenever what was told cannot stand (a file changed
// behind what was read, a file gone or replaced, the survey's fixes asking
// for another coordinate system: its first fix, its centre in another UTM
// zone).
#pragma once
#include <sys/types.h>

#include <functional>
#include <memory>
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

  // Finds the files and watches their folders; false with the reason when
  // the folder or a file given cannot be read.
  bool start(std::string* error);
  // Reads the files, then follows them until stopFd can be read (or is
  // closed).
  void run(int stopFd);

  // Called with the system of each generation, before its files are read
  // (the background picture is placed in it).
  std::function<void(const LiveSystem&)> onSystem;
  // The paths of the files followed now, in survey order.
  std::vector<std::string> paths() const;

  // How long the follower waits without a word from inotify before it
  // looks at the files again, in case the file system tells no changes (a
  // network file system).
  static constexpr int kLookAgainMs = 2000;

 private:
  struct Followed;
  bool dataFileName(const std::string& name) const;
  bool addFile(const std::string& path, bool given, std::string* error);
  void startFile(Followed* f);
  void advance(Followed* f);
  void restart();
  void readWatch();
  void lookForNewFiles();
  int watchFolder(const std::string& dir);

  const LiveOptions& options_;
  FeedRules rules_;
  SurveyLog& log_;
  LiveSystem system_;
  std::vector<std::unique_ptr<Followed>> files_;
  std::vector<std::pair<int, std::string>> folders_;  // inotify watch, folder
  int inotify_ = -1;
  bool restartAsked_ = false;
  bool given_ = false;  // files were named: no others join
};
