// How both tools write their files: only regular files (or links, as links) are
// replaced, nothing planted is followed, a signal leaves every name complete and
// new or exactly as it was, and lost standard output or error is never a success.
#include <Magick++.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/tools/tool_runs.h"
#include "tools/common/target_names.h"

// Both the spawn below and the TMPDIR change in one of the tests go through this variable: a child
// receives the environment as it stands when it is spawned.
extern char** environ;

namespace {

const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";
const std::string kPhoto = VISTADOR_SOURCE_DIR "/docs/gallery/lakeside-photo.png";

// A tool started in the background; its standard output goes to `output` (a
// path, or "closed"), its standard error to `errors` (the same); either goes to
// a pipe's write end instead when one is given.
class Started {
 public:
  // A pipe end of -1 means none was given, and a pipe takes precedence over the matching path. The
  // constructor does not wait for the tool, and it reports a failed spawn only by leaving pid() at
  // -1, so a test checks that before relying on the child.
  Started(const std::string& program, const std::vector<std::string>& arguments,
          const std::string& errors, const std::string& output = "/dev/null",
          int standardOutputPipe = -1, int standardErrorPipe = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // These actions run in the child, in the order they are added, before the program starts. With
    // "closed" the tool begins with no descriptor 1 at all, so the next file it opens could be
    // given that number; that is a different condition from a descriptor whose writes fail.
    if (standardOutputPipe >= 0)
      posix_spawn_file_actions_adddup2(&actions, standardOutputPipe, 1);
    else if (output == "closed")
      posix_spawn_file_actions_addclose(&actions, 1);
    else
      posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    if (standardErrorPipe >= 0)
      posix_spawn_file_actions_adddup2(&actions, standardErrorPipe, 2);
    else if (errors == "closed")
      posix_spawn_file_actions_addclose(&actions, 2);
    else
      posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    // The array borrows the characters of `program` and `arguments`, which outlive the spawn call.
    // The casts only satisfy the argument type; spawning does not change the strings.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    // The null pointer ends the argument list; without it the call would read past the array.
    argv.push_back(nullptr);
    // The signals a test sends arrive as at a terminal: not ignored, not blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, stops;
    // An empty mask means nothing is blocked in the child, whatever the test process itself has
    // blocked.
    sigemptyset(&none);
    sigemptyset(&stops);
    // Default handling is restored for SIGPIPE too, although no test sends it: a tool that writes
    // to a pipe with no reader would be ended by it unless it deals with the signal itself.
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&stops, number);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    // The mask and the default set are ignored unless their flags are set here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  // Reached with a live child when a failed ASSERT leaves the test early. The check matters
  // because kill with -1 would signal all processes this one may signal; the waitpid after the
  // kill leaves no zombie behind.
  ~Started() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // The raw wait status.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Once reaped, the number may be given to another process, so it is forgotten here and the
    // destructor has nothing left to kill. Call this once per child.
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

// The names in a folder that start with a dot: the tools' temporary files.
std::set<std::string> hidden(const std::string& folder) {
  std::set<std::string> names;
  for (const std::string& name : tools::listing(folder))
    if (name[0] == '.') names.insert(name);
  return names;
}

// Waits (without a time limit of its own: the test's timeout is the bound) until
// the condition holds or the child has ended.
template <typename Condition>
void waitFor(pid_t child, Condition condition) {
  // WNOWAIT looks at the child without reaping it, so its status is still there for
  // Started::wait(). With WNOHANG a running child gives 0 and leaves si_pid at the 0 set here; a
  // failing call counts as ended too, so that the loop cannot spin on a child that is not there.
  auto ended = [child] {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid != 0;
  };
  while (!condition() && !ended()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Each of these must end a tool as that very signal, not as an ordinary exit with a status.
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The range of a million frames keeps the tool busy until the signal comes, and --force is needed
// because a file already stands at the target name. The old content is plain text, so any byte of
// a new animation at that name would show.
TEST(StopSignals, AGifOrClipExportLeavesTheOldFileAndNoTemporary) {
  struct Case {
    const char *option, *name;
    int signal;
  };
  // The GIF export meets all three signals; the video export meets them spread over its two
  // endings, .mp4 and .webm.
  const Case cases[] = {{"--gif", "zoom.gif", SIGINT},    {"--gif", "zoom.gif", SIGTERM},
                        {"--gif", "zoom.gif", SIGHUP},    {"--video", "zoom.mp4", SIGINT},
                        {"--video", "zoom.mp4", SIGTERM}, {"--video", "zoom.webm", SIGHUP}};
  for (const auto& [option, name, signal] : cases) {
    SCOPED_TRACE(std::string(name) + " " + strsignal(signal));
    test::TempDir dir;
    const std::string old = "an older animation";
    dir.write(name, test::Bytes(old.begin(), old.end()));
    Started tool(VISTADOR_RECORD_PATH,
                 {kSample, option, dir.file(name), "--from", "1", "--to", "1000000", "--force"},
                 dir.file("errors"));
    ASSERT_GT(tool.pid(), 0);
    // Mid-run: frames of the new animation are being written under its
    // temporary name.
    waitFor(tool.pid(), [&] {
      // (The folder's brief probe file is gone again at once: a name that
      // cannot be measured does not count.)
      std::set<std::string> names = hidden(dir.path());
      // The overload with an error code does not throw when the file vanishes between the listing
      // and the measuring. It then returns the largest possible number, which would pass the size
      // test below, so the error has to be checked first.
      std::error_code unreadable;
      const auto bytes =
          names.empty() ? 0 : std::filesystem::file_size(dir.file(*names.begin()), unreadable);
      // With no hidden name the size is 0 and the wait goes on. More than 200,000 bytes shows that
      // the export is well under way and not merely opening its file.
      return !unreadable && bytes > 200'000;
    });
    // waitFor also returns when the tool has ended by itself, so this confirms that there is a
    // temporary file to clean up before the signal is sent. If not, the tool's own messages are
    // shown.
    ASSERT_EQ(hidden(dir.path()).size(), 1u) << tools::contents(dir.file("errors"));
    ::kill(tool.pid(), signal);
    int status = tool.wait();
    // The tool may catch the signal to clean up, but must then still die of it, so that whoever
    // started it can tell an interruption from a failure.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    // "errors" is the tool's standard error, which Started put in the same folder; it belongs in
    // each listing of this kind.
    EXPECT_EQ(tools::listing(dir.path()), (std::set<std::string>{"errors", name}));
    EXPECT_EQ(tools::contents(dir.file(name)), old);
    EXPECT_NE(tools::contents(dir.file("errors")).find("vistador-record: interrupted"),
              std::string::npos);
  }
}

// Unlike an animation, a run of pictures may leave the ones it has finished. What may not stay is
// a partly written picture, under either its own name or a temporary one.
TEST(StopSignals, APngRunLeavesOnlyCompletePictures) {
  for (int signal : kStopSignals) {
    SCOPED_TRACE(strsignal(signal));
    test::TempDir dir;
    Started tool(VISTADOR_RECORD_PATH,
                 {kSample, "--out", dir.file("p"), "--from", "0", "--to", "20000", "--aspect"},
                 dir.file("errors"));
    ASSERT_GT(tool.pid(), 0);
    waitFor(tool.pid(), [&] {
      size_t pictures = 0;
      // A name counts only if it begins with "p-", so a temporary name with a leading dot does
      // not. The comparison adds 1 or 0.
      for (const std::string& name : tools::listing(dir.path()))
        pictures += name.rfind("p-", 0) == 0;
      return pictures >= 3;
    });
    ::kill(tool.pid(), signal);
    int status = tool.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_TRUE(hidden(dir.path()).empty());
    // The pictures written are whole, frame 0 onwards with no gap, each number
    // as wide as 20000's.
    std::set<std::string> names = tools::listing(dir.path());
    // Without the tool's error file, the number of names left is the number of pictures.
    names.erase("errors");
    ASSERT_GE(names.size(), 3u);
    // Looking up as many consecutive numbers as there are names proves both that there is no gap
    // and that nothing else is there. With 00000, 00001 and 00003 there are three names, so frame
    // 2 is looked up and is missing.
    for (size_t frame = 0; frame < names.size(); ++frame) {
      char name[32];
      std::snprintf(name, sizeof name, "p-%05zu.png", frame);
      ASSERT_EQ(names.count(name), 1u) << name;
      png_uint_32 width = 0, height = 0;
      // A picture that cannot be decoded to its end comes back as an empty vector. A whole one
      // gives 320 x 240 pixels of 3 bytes, 230,400 in all.
      EXPECT_EQ(tools::readRgbPng(dir.file(name), width, height).size(), 320u * 240 * 3) << name;
    }
  }
}

TEST(StopSignals, AConversionLeavesBothFilesNewOrBothOld) {
  // Wherever the signal lands, the pair is the old one or a new one, never one of
  // each, and no temporary file stays.
  const std::string oldPicture(16388, 'v'), oldPalette(768, 'p');
  // The old files have the very sizes a conversion writes, 16388 and 768 bytes, so the size checks
  // below hold for old and new alike and only the contents tell them apart.
  for (int signal : kStopSignals) {
    // The delays spread the signal over different stages of the conversion. No condition is waited
    // for, because any moment must give a consistent pair.
    for (int delay : {0, 5, 20, 60, 120, 250}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " after " + std::to_string(delay) + " ms");
      test::TempDir dir;
      dir.write("pic.vga", test::Bytes(oldPicture.begin(), oldPicture.end()));
      dir.write("pic.pal", test::Bytes(oldPalette.begin(), oldPalette.end()));
      Started tool(VISTADOR_CONVERT_PATH,
                   {kPhoto, dir.file("pic"), "--force", "--dither", "floyd-steinberg"},
                   dir.file("errors"));
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      ::kill(tool.pid(), signal);
      int status = tool.wait();
      // The tool may finish before the signal reaches it, so a success is accepted as well. The
      // process number is still the child's then, since nothing has reaped it before wait().
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == signal) ||
                  (WIFEXITED(status) && WEXITSTATUS(status) == 0))
          << status;
      EXPECT_EQ(tools::listing(dir.path()),
                (std::set<std::string>{"errors", "pic.pal", "pic.vga"}));
      const std::string picture = tools::contents(dir.file("pic.vga")),
                        palette = tools::contents(dir.file("pic.pal"));
      EXPECT_EQ(picture.size(), 16388u);
      EXPECT_EQ(palette.size(), 768u);
      // This compares two answers, not two files: old with old gives true == true, new with new
      // false == false. One old and one new file give true == false and fail.
      EXPECT_EQ(picture == oldPicture, palette == oldPalette);
    }
  }
}

TEST(StopSignals, AConversionLeavesNothingOfTheImageLibrarys) {
  // An image large enough for the library's pixel cache to go to disk.
  test::TempDir images;
  // The library has to be initialised in this process before it is used to make the large image;
  // the tool under test is a process of its own.
  Magick::InitializeMagick(nullptr);
  // 7000 x 7000 is 49 million pixels. The image is written once and serves all three signals.
  Magick::Image large(Magick::Geometry(7000, 7000), Magick::Color("steelblue"));
  large.write(images.file("large.png"));
  for (int signal : kStopSignals) {
    SCOPED_TRACE(strsignal(signal));
    // Two folders keep the checks apart: one for what the tool writes itself, one for what the
    // library puts in its temporary folder.
    test::TempDir dir, temporary;
    ::setenv("TMPDIR", temporary.path().c_str(), 1);
    // TMPDIR is set only around this constructor. The child has its copy once it is spawned, so
    // removing the variable afterwards changes nothing for the tool and keeps it from later tests.
    Started tool(VISTADOR_CONVERT_PATH, {images.file("large.png"), dir.file("pic")},
                 dir.file("errors"));
    ::unsetenv("TMPDIR");
    // Until the cache is on disk: a file anywhere in the temporary folder.
    waitFor(tool.pid(), [&] {
      // The folder changes while it is being read, so an entry may be gone when it is looked at;
      // the error code takes that in place of an exception.
      std::error_code unreadable;
      for (const auto& entry :
           std::filesystem::recursive_directory_iterator(temporary.path(), unreadable))
        if (entry.is_regular_file(unreadable) && entry.file_size(unreadable) > 0) return true;
      return false;
    });
    ::kill(tool.pid(), signal);
    int status = tool.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    // The library's files have to be gone although the process was ended by a signal.
    EXPECT_EQ(tools::listing(temporary.path()), std::set<std::string>{});
    // The signal comes while the image is still being worked on, so neither the picture nor the
    // palette may exist yet, nor a temporary file for them.
    EXPECT_EQ(tools::listing(dir.path()), std::set<std::string>{"errors"});
  }
}

// ---- What stands at a name ---------------------------------------------------

enum class Node { fifo, folder, socket, device };

// Makes a node of that kind; false when this process may not (a device needs root).
bool makeNode(const std::string& path, Node kind) {
  switch (kind) {
    case Node::fifo:
      return ::mkfifo(path.c_str(), 0600) == 0;
    case Node::folder:
      return ::mkdir(path.c_str(), 0700) == 0;
    // A socket gets a name in the file system only by being bound to it. The name stays after the
    // descriptor is closed, which is what the tests need.
    case Node::socket: {
      int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) return false;
      // The length check above leaves room for the ending zero, so the copy stays within sun_path.
      std::strcpy(address.sun_path, path.c_str());
      bool made = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(s);
      return made;
    }
    case Node::device:
      // The null device's numbers: harmless if anything did write to it.
      return ::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
  }
  return false;
}

// Gives only the kind bits of the mode, or 0 when nothing stands at the name. lstat does not
// follow a link, so a link is reported as a link, whatever it points to.
mode_t kindAt(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// Tries five outputs against four kinds of node, each with and without --force: the option permits
// replacing a file, never one of these.
TEST(OutputNames, OnlyRegularFilesAreReplaced) {
  struct Kind {
    Node node;
    const char* says;
  };
  const Kind kinds[] = {{Node::fifo, "it is a FIFO"},
                        {Node::folder, "it is a folder"},
                        {Node::socket, "it is a socket"},
                        {Node::device, "it is a device"}};
  struct Use {
    const char* what;
    const char* program;
    std::vector<std::string> arguments;  // "@" is the folder
    // The name at which this output ends up, which need not be the one on the command line: "--out
    // @/t" with frame 3 is written to t-3.png, and a conversion to "@/t" makes t.vga and t.pal.
    const char* target;
  };
  const Use uses[] = {
      {"gif", VISTADOR_RECORD_PATH, {kSample, "--gif", "@/t", "--from", "1", "--to", "2"}, "t"},
      {"png", VISTADOR_RECORD_PATH, {kSample, "--out", "@/t", "--frame", "3"}, "t-3.png"},
      {"picture", VISTADOR_CONVERT_PATH, {kPhoto, "@/t"}, "t.vga"},
      {"palette", VISTADOR_CONVERT_PATH, {kPhoto, "@/t"}, "t.pal"},
      {"preview", VISTADOR_CONVERT_PATH, {kPhoto, "@/p", "--preview", "@/t"}, "t"},
  };
  for (const Use& use : uses)
    for (const Kind& kind : kinds)
      for (bool force : {false, true}) {
        SCOPED_TRACE(std::string(use.what) + " " + kind.says + (force ? " --force" : ""));
        test::TempDir dir;
        const std::string target = dir.file(use.target);
        if (!makeNode(target, kind.node)) continue;  // a device, not as root
        const mode_t before = kindAt(target);
        std::vector<std::string> arguments;
        // A leading "@" becomes the folder, so "@/t" turns into the folder's path followed by
        // "/t"; other arguments pass unchanged.
        for (const std::string& argument : use.arguments)
          arguments.push_back(argument[0] == '@' ? dir.path() + argument.substr(1) : argument);
        if (force) arguments.push_back("--force");
        // Taken after the node is made and before the tool runs, so that the later comparison
        // shows any file the run adds or removes.
        const std::set<std::string> names = tools::listing(dir.path());
        tools::Run outcome = tools::run(use.program, arguments);
        EXPECT_EQ(outcome.status, 73);
        EXPECT_NE(outcome.errors.find("cannot write " + target + ": " + kind.says),
                  std::string::npos)
            << outcome.errors;
        // Refused before any work: the program never ran.
        EXPECT_EQ(outcome.output, "");
        // This covers the other outputs of the same run too: when the palette's name is refused,
        // the picture must not have been written either.
        EXPECT_EQ(tools::listing(dir.path()), names);
        EXPECT_EQ(kindAt(target), before);
      }
}

// Each output is tried twice on the same links, first without --force and then with it. The second
// run must put a regular file where the link was and leave the link's target alone.
TEST(OutputNames, ALinkIsReplacedAsALinkOnlyWithForce) {
  test::TempDir dir, elsewhere;
  const std::string kept = "what the link points to";
  elsewhere.write("kept", test::Bytes(kept.begin(), kept.end()));
  // A device behind a link too, where this process may make one.
  const bool device = makeNode(elsewhere.file("device"), Node::device);
  struct Use {
    const char* what;
    const char* program;
    std::vector<std::string> arguments;
    std::vector<const char*> targets;
  };
  const Use uses[] = {
      {"gif", VISTADOR_RECORD_PATH, {kSample, "--gif", "@/t", "--from", "1", "--to", "2"}, {"t"}},
      {"png", VISTADOR_RECORD_PATH, {kSample, "--out", "@/t", "--frame", "3"}, {"t-3.png"}},
      {"pair", VISTADOR_CONVERT_PATH, {kPhoto, "@/t"}, {"t.vga", "t.pal"}},
      {"preview", VISTADOR_CONVERT_PATH, {kPhoto, "@/p", "--preview", "@/t"}, {"t"}},
  };
  for (const Use& use : uses)
    for (const char* pointsTo : {"kept", "device", "missing"}) {
      // Made into a string so that the text is compared, not two pointers.
      if (std::string(pointsTo) == "device" && !device) continue;
      SCOPED_TRACE(std::string(use.what) + " -> " + pointsTo);
      std::vector<std::string> arguments;
      for (const std::string& argument : use.arguments)
        arguments.push_back(argument[0] == '@' ? dir.path() + argument.substr(1) : argument);
      // The pair needs a link at both of its names, because one conversion writes both.
      for (const char* target : use.targets)
        std::filesystem::create_symlink(elsewhere.file(pointsTo), dir.file(target));
      tools::Run refused = tools::run(use.program, arguments);
      EXPECT_EQ(refused.status, 73);
      EXPECT_NE(refused.errors.find("exists (--force replaces it)"), std::string::npos)
          << refused.errors;
      // Added to the same list, so that the option is the only difference between the refused run
      // and the successful one.
      arguments.push_back("--force");
      tools::Run replaced = tools::run(use.program, arguments);
      EXPECT_EQ(replaced.status, 0) << replaced.errors;
      for (const char* target : use.targets) {
        // kindAt does not follow links, so S_IFREG means that the link itself was replaced.
        EXPECT_EQ(kindAt(dir.file(target)), S_IFREG) << target;
        std::filesystem::remove(dir.file(target));
      }
      // Only the preview case makes these two; removing a name that is not there is no error. They
      // have to go because all cases share the folder, and the next first run would otherwise be
      // refused over them and not over the link.
      std::filesystem::remove(dir.file("p.vga"));
      std::filesystem::remove(dir.file("p.pal"));
      EXPECT_EQ(tools::contents(elsewhere.file("kept")), kept);
      EXPECT_EQ(hidden(dir.path()), std::set<std::string>{});
      if (device) {
        EXPECT_EQ(kindAt(elsewhere.file("device")), S_IFCHR);
      }
    }
}

TEST(OutputNames, TwoOutputsOfOneRunAreNeverOneFile) {
  struct Case {
    const char* what;
    const char* program;
    std::vector<std::string> arguments;  // "@" is the folder
    std::string says;
  };
  const Case cases[] = {
      {"the preview as the picture",
       VISTADOR_CONVERT_PATH,
       {kPhoto, "@/out", "--preview", "@/out.vga"},
       "--preview @/out.vga is also the picture @/out.vga"},
      {"the preview as the palette, spelt another way",
       VISTADOR_CONVERT_PATH,
       {kPhoto, "@/out", "--preview", "@/./out.pal", "--force"},
       "--preview @/./out.pal is also the palette @/out.pal"},
      {"the GIF as a frame's picture",
       VISTADOR_RECORD_PATH,
       {kSample, "--gif", "@/a2", "--out", "@/a%d", "--from", "0", "--to", "3", "--force"},
       "--gif @/a2 is also the picture of frame 2 (--out @/a%d)"},
      // A folder that cannot be looked at is still itself.
      {"the GIF as a frame's picture, in no folder",
       VISTADOR_RECORD_PATH,
       {kSample, "--gif", "@/none/a2", "--out", "@/none/a%d", "--from", "0", "--to", "3"},
       "--gif @/none/a2 is also the picture of frame 2 (--out @/none/a%d)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
      arguments.push_back(argument[0] == '@' ? dir.path() + argument.substr(1) : argument);
    tools::Run outcome = tools::run(c.program, arguments);
    EXPECT_EQ(outcome.status, 64);
    std::string says = c.says;
    for (size_t at = says.find('@'); at != std::string::npos; at = says.find('@', at))
      says.replace(at, 1, dir.path());
    EXPECT_NE(outcome.errors.find(says), std::string::npos) << outcome.errors;
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(tools::listing(dir.path()), std::set<std::string>{});
  }
}

TEST(OutputNames, APathIsItsFolderAndTheNameInIt) {
  struct Case {
    const char* path;
    const char* folder;
    const char* leaf;
  };
  const Case cases[] = {
      {"q", ".", "q"}, {"/q", "/", "q"}, {"/a/q", "/a", "q"}, {"a/b/q", "a/b", "q"},
      {"a/", "a", ""}, {"/", "/", ""},   {"./q", ".", "q"},   {"../q", "..", "q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(tool::folderOf(c.path), c.folder);
    EXPECT_EQ(tool::leafOf(c.path), c.leaf);
  }
  // The same entry however spelt, and a folder that is not there is itself.
  EXPECT_TRUE(tool::sameEntry("/q", "/./q"));
  EXPECT_TRUE(tool::sameEntry("/none/q", "/none/q"));
  EXPECT_FALSE(tool::sameEntry("/q", "/r"));
}

// The converter's private folder goes in TMPDIR only when that is a path from
// the root; else in /tmp, as if TMPDIR were not set.
TEST(OutputNames, ATmpdirNotFromTheRootIsPassedOver) {
  for (const char* tmpdir : {"no-such-folder", "", "no-such-folder/"}) {
    SCOPED_TRACE(tmpdir);
    test::TempDir dir;
    tools::Limits limits;
    limits.environment = {std::string("TMPDIR=") + tmpdir};
    const tools::Ended ended =
        tools::runLimited(VISTADOR_CONVERT_PATH, {kPhoto, dir.file("pic")}, limits);
    EXPECT_TRUE(ended.exited(0)) << ended.errors;
    EXPECT_EQ(tools::listing(dir.path()), (std::set<std::string>{"pic.pal", "pic.vga"}));
  }
}

TEST(OutputNames, PlantedNamesAreNeverFollowed) {
  // Links planted at the names a tool could guess for its temporary files, all
  // pointing at a file that must stay as it is.
  test::TempDir dir, elsewhere;
  const std::string victim = "not to be touched";
  elsewhere.write("victim", test::Bytes(victim.begin(), victim.end()));
  // The list mixes endings added to the target's name with a leading-dot form, for the GIF, the
  // single picture and the pair.
  const std::vector<std::string> planted = {"z.gif.part", "z.gif.tmp",    ".z.gif.tmp",
                                            "z.gif~",     "s-1.png.part", "s-1.png.tmp",
                                            "c.vga.tmp",  "c.pal.tmp",    "c.vga.part"};
  for (const std::string& name : planted)
    std::filesystem::create_symlink(elsewhere.file("victim"), dir.file(name));
  ::umask(027);
  // No --force here: the planted links stand beside the real target names, not at them, so they
  // must not keep the runs from succeeding. The umask set just above is inherited by the tools.
  EXPECT_EQ(tools::run(VISTADOR_RECORD_PATH,
                       {kSample, "--gif", dir.file("z.gif"), "--from", "1", "--to", "3"})
                .status,
            0);
  EXPECT_EQ(
      tools::run(VISTADOR_RECORD_PATH, {kSample, "--out", dir.file("s"), "--frame", "1"}).status,
      0);
  EXPECT_EQ(tools::run(VISTADOR_CONVERT_PATH, {kPhoto, dir.file("c")}).status, 0);
  ::umask(022);
  EXPECT_EQ(tools::contents(elsewhere.file("victim")), victim);
  // The links themselves must survive as well; a tool that removed or replaced one would leave the
  // victim unchanged and still be wrong.
  for (const std::string& name : planted)
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file(name))) << name;
  // Each file has the permissions of an ordinary new file under that umask.
  for (const char* name : {"z.gif", "s-1.png", "c.vga", "c.pal"}) {
    struct stat status {};
    ASSERT_EQ(::lstat(dir.file(name).c_str(), &status), 0) << name;
    // The mask drops the kind of file and keeps the permission bits. An ordinary new file asks for
    // 0666, and without the bits of 027 that leaves 0640. A temporary file made as 0600 and merely
    // renamed would fail here.
    EXPECT_EQ(status.st_mode & 07777, 0640u) << name;
  }
}

// ---- Standard output and error -----------------------------------------------

TEST(StandardStreams, LostOutputIsNeverASuccess) {
  struct Case {
    const char* what;
    const char* program;
    std::vector<std::string> arguments;  // "@" is the folder
    bool onStandardError;                // else standard output
  };
  const Case cases[] = {
      {"convert's report", VISTADOR_CONVERT_PATH, {kPhoto, "@/c"}, true},
      {"convert's help", VISTADOR_CONVERT_PATH, {"--help"}, false},
      {"record's help", VISTADOR_RECORD_PATH, {"--help"}, false},
      {"record's version", VISTADOR_RECORD_PATH, {"--version"}, false},
      {"the window's help", VISTADOR_PATH, {"--help"}, false},
      {"the window's version", VISTADOR_PATH, {"--version"}, false},
      {"make-sample's version", MAKE_SAMPLE_PATH, {"--version"}, false},
      {"the program's output",
       VISTADOR_RECORD_PATH,
       {kSample, "--out", "@/r", "--frame", "1"},
       false},
      {"record's report", VISTADOR_RECORD_PATH, {kSample, "--out", "@/r", "--frame", "1"}, true},
  };
  for (const Case& c : cases)
    for (const char* how : {"closed", "full", "reader gone", "terminal hung up"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + how);
      test::TempDir dir;
      std::vector<std::string> arguments;
      for (const std::string& argument : c.arguments)
        arguments.push_back(argument[0] == '@' ? dir.path() + argument.substr(1) : argument);
      const std::string where = std::string(how) == "closed" ? "closed" : "/dev/full";
      int pipeEnds[2] = {-1, -1};
      if (std::string(how) == "reader gone") {
        ASSERT_EQ(::pipe(pipeEnds), 0);
        ::close(pipeEnds[0]);
      }
      // A terminal whose other side has gone: each line's write fails as it is
      // sent, leaving nothing held back for the last flush to fail on.
      if (std::string(how) == "terminal hung up") {
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(::grantpt(terminal), 0);
        ASSERT_EQ(::unlockpt(terminal), 0);
        pipeEnds[1] = ::open(::ptsname(terminal), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        ::close(terminal);
        ASSERT_GE(pipeEnds[1], 0);
      }
      int status = 0;
      if (c.onStandardError) {
        // A reader gone on standard error: the same pipe, as standard error.
        Started tool(c.program, arguments, where, "/dev/null", -1, pipeEnds[1]);
        ASSERT_GT(tool.pid(), 0);
        status = tool.wait();
      } else {
        Started tool(c.program, arguments, dir.file("errors"), where, pipeEnds[1]);
        status = tool.wait();
      }
      if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
      EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_NE(WEXITSTATUS(status), 0);
      // An answer that never arrived is lost output, whoever answers.
      if (c.arguments[0].rfind("--", 0) == 0) {
        EXPECT_EQ(WEXITSTATUS(status), 74);
      }
    }
}

// ---- Command lines -------------------------------------------------------------

TEST(CommandLines, HelpVersionAndUsageErrorsFollowTheConventions) {
  struct Tool {
    std::string name, program;
    std::vector<std::vector<std::string>> misuses;
  };
  // The misuses are an empty command line, an unknown option, and something left out: the number
  // after --frame for the recorder, the output name for the converter.
  const Tool tools[] = {
      {"vistador-record", VISTADOR_RECORD_PATH, {{}, {kSample, "--fast"}, {kSample, "--frame"}}},
      {"vistador-convert", VISTADOR_CONVERT_PATH, {{}, {kPhoto, "x", "--fast"}, {kPhoto}}},
  };
  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.name);
    tools::Run help = tools::run(tool.program, {"--help"});
    EXPECT_EQ(help.status, 0);
    // "Usage:" as help2man reads a synopsis.
    EXPECT_EQ(help.output.rfind("Usage: " + tool.name + " ", 0), 0u) << help.output;
    EXPECT_EQ(help.errors, "");
    tools::Run version = tools::run(tool.program, {"--version"});
    EXPECT_EQ(version.status, 0);
    // The whole output is compared, so an extra line or a missing newline fails. The version is a
    // string literal, joined to its neighbours at compile time.
    EXPECT_EQ(version.output, tool.name + " " VISTADOR_VERSION "\n");
    EXPECT_EQ(version.errors, "");
    for (const std::vector<std::string>& misuse : tool.misuses) {
      // Prints the argument list, so that a failure shows which misuse it was, the empty one
      // included.
      SCOPED_TRACE(::testing::PrintToString(misuse));
      tools::Run wrong = tools::run(tool.program, misuse);
      EXPECT_EQ(wrong.status, 64);
      EXPECT_EQ(wrong.output, "");
      // What was wrong, the synopsis and where to read more; not the whole help.
      EXPECT_EQ(wrong.errors.rfind(tool.name + ": ", 0), 0u) << wrong.errors;
      EXPECT_NE(wrong.errors.find("Usage: " + tool.name), std::string::npos);
      EXPECT_NE(wrong.errors.find("Try '" + tool.name + " --help'"), std::string::npos);
      // Measured against the help printed by the same tool above, so the bound moves with the
      // help's length.
      EXPECT_LT(wrong.errors.size(), help.output.size() / 2) << wrong.errors;
    }
  }
}

TEST(CommandLines, MessagesShowEveryNameOnOneLineAndTheSmallToolsKeepTheStatuses) {
  struct Case {
    const char* what;
    const char* program;
    std::vector<std::string> arguments;  // "@" is the folder
    const char* fifo;                    // made in the folder first, unless null
    int status;
    std::string says;  // the first line of standard error, "@" the folder
  };
  // The arguments hold real control characters, while the expected text has a doubled backslash
  // and so means the two characters of a written escape. A newline in a name therefore appears as
  // \n inside $'...' and cannot break the message into two lines; names without such characters
  // are shown as they are.
  const Case cases[] = {
      {"an image name with a newline",
       VISTADOR_CONVERT_PATH,
       {"@/a\nb.png", "@/out"},
       nullptr,
       66,
       "vistador-convert: cannot read $'@/a\\nb.png': No such file or directory"},
      {"a GIF name with a tab",
       VISTADOR_RECORD_PATH,
       {kSample, "--gif", "@/no\tfolder/z.gif", "--from", "0", "--to", "1"},
       nullptr,
       73,
       "vistador-record: cannot write $'@/no\\tfolder/z.gif': No such file or directory"},
      {"a frame number with an escape",
       VISTADOR_RECORD_PATH,
       {kSample, "--frame", "1\x1b[2J"},
       nullptr,
       64,
       "vistador-record: not a frame number: $'1\\x1B[2J'"},
      {"make-photo and an option",
       MAKE_PHOTO_PATH,
       {"--bogus"},
       nullptr,
       64,
       "make-photo: unknown option --bogus"},
      {"make-sample and a FIFO",
       MAKE_SAMPLE_PATH,
       {"@"},
       "jupiter.vga",
       73,
       "make-sample: cannot write @/jupiter.vga: it is a FIFO"},
      {"make-font and a FIFO",
       MAKE_FONT_PATH,
       {CONSOLE_FONT, "@/font.h"},
       "font.h",
       73,
       "make-font: cannot write @/font.h: it is a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    // Replaces each "@" in a text, wherever it stands, so that one function serves both the
    // arguments and the expected message, where the folder comes after other words.
    auto placed = [&](std::string text) {
      for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
        text.replace(at, 1, dir.path());
      return text;
    };
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) arguments.push_back(placed(argument));
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(dir.file(c.fifo).c_str(), 0600), 0);
    }
    // Taken after the FIFO is made, so the comparison at the end expects the FIFO still to be
    // there and nothing new beside it.
    const std::set<std::string> before = tools::listing(dir.path());
    tools::Run outcome = tools::run(c.program, arguments);
    EXPECT_EQ(outcome.status, c.status);
    // Only the first line is compared, because a usage error is followed by more text. If there is
    // no newline, find gives npos and the whole text is taken.
    EXPECT_EQ(outcome.errors.substr(0, outcome.errors.find('\n')), placed(c.says));
    EXPECT_EQ(tools::listing(dir.path()), before);
  }
  // (make-photo's option was never a name to write.)
  EXPECT_FALSE(std::filesystem::exists("--bogus"));
  // Clears the name from the working directory if the check above failed, so that one failure does
  // not carry over to the next run.
  std::filesystem::remove("--bogus");
}

TEST(CommandLines, TheRecorderReplacesOnlyWithForceAndSaysWhatItWrote) {
  test::TempDir dir;
  // The program's own text ends its lines with a carriage return and a newline. It must arrive on
  // standard output exactly so, while the recorder's reports go to standard error.
  const std::string gif = dir.file("zoom.gif"),
                    programOutput = test::crlf(test::introLines(kSample)) +
                                    "Vistador v1.0:Program terminated\r\n";
  // One run makes both a GIF and pictures of frames 1 to 6, giving the runs below existing files
  // of either sort to collide with.
  tools::Run first = tools::run(VISTADOR_RECORD_PATH, {kSample, "--gif", gif, "--from", "1", "--to",
                                                       "6", "--out", dir.file("p")});
  ASSERT_EQ(first.status, 0) << first.errors;
  EXPECT_EQ(first.output, programOutput);
  const std::string firstGif = tools::contents(gif);
  char size[32];
  // In megabytes from a tenth of one, else in kilobytes.
  std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(firstGif.size()) / 1e6);
  EXPECT_NE(first.errors.find("vistador-record: wrote " + gif + ": 6 frames, " + size + "\n"),
            std::string::npos)
      << first.errors;
  EXPECT_NE(first.errors.find("vistador-record: wrote 6 pictures, " + dir.file("p-1.png") +
                              " ... " + dir.file("p-6.png") + ": "),
            std::string::npos)
      << first.errors;
  // Again without --force: refused before the run, nothing changed.
  for (const std::vector<std::string>& again :
       {std::vector<std::string>{kSample, "--gif", gif, "--from", "2", "--to", "7"},
        std::vector<std::string>{kSample, "--out", dir.file("p"), "--frame", "9", "--frame",
                                 "6"}}) {
    // The second command asks for frame 9, which is free, before frame 6, which exists. All names
    // must therefore be checked before any is written, or p-9.png would appear.
    tools::Run refused = tools::run(VISTADOR_RECORD_PATH, again);
    EXPECT_EQ(refused.status, 73);
    EXPECT_EQ(refused.output, "");
    EXPECT_NE(refused.errors.find("exists (--force replaces it)"), std::string::npos)
        << refused.errors;
  }
  EXPECT_EQ(tools::contents(gif), firstGif);
  EXPECT_EQ(tools::listing(dir.path()).count("p-9.png"), 0u);
  tools::Run forced = tools::run(VISTADOR_RECORD_PATH,
                                 {kSample, "--gif", gif, "--from", "2", "--to", "7", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.errors;
  // Frames 2 to 7 make a different animation from frames 1 to 6, so changed contents show that the
  // file really was replaced.
  EXPECT_NE(tools::contents(gif), firstGif);
}

TEST(CommandLines, TheRecorderFailsWhenTheFramesWereNotAllDrawn) {
  test::TempDir dir;
  // The program ends at once, with status 0, on a missing picture.
  tools::Run missing =
      tools::run(VISTADOR_RECORD_PATH, {dir.file("none"), "--out", dir.file("p"), "--frame", "1"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("File Not Found!"), std::string::npos);
  EXPECT_NE(missing.errors.find("frame 1 was not drawn"), std::string::npos) << missing.errors;
  EXPECT_EQ(tools::listing(dir.path()), std::set<std::string>{});
  // With no frame asked for (the program alone), nothing was missed: the status
  // is the program's.
  tools::Run unasked = tools::run(VISTADOR_RECORD_PATH, {"--text-only", dir.file("none")});
  EXPECT_EQ(unasked.status, 0) << unasked.errors;
  EXPECT_NE(unasked.output.find("File Not Found!"), std::string::npos);
  EXPECT_EQ(unasked.errors, "");
}

}  // namespace

namespace {

TEST(OutputNames, EveryNameIsCheckedBeforeTheProgramRuns) {
  test::TempDir dir;
  // A frame's name longer than a file name may be: refused before the program
  // writes a byte.
  const std::string prefix = dir.file(std::string(247, 'p'));
  tools::Run tooLong = tools::run(VISTADOR_RECORD_PATH,
                                  {kSample, "--out", prefix, "--frame", "9", "--frame", "1000"});
  EXPECT_EQ(tooLong.status, 73);
  EXPECT_EQ(tooLong.output, "");
  EXPECT_EQ(tooLong.errors,
            "vistador-record: cannot write " + prefix + "-1000.png: File name too long\n");
  EXPECT_EQ(tools::listing(dir.path()), std::set<std::string>{});
}

// The recorder as a user who may write in `folder` but not read it: root reads
// every folder, so as nobody when run as root.
tools::Run asWriterOnly(const test::TempDir& dir, const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  if (::geteuid() == 0) {
    ::chmod(dir.path().c_str(), 0711);
    command = {"--reuid=65534", "--regid=65534", "--clear-groups", VISTADOR_RECORD_PATH};
  }
  command.insert(command.end(), arguments.begin(), arguments.end());
  return tools::run(::geteuid() == 0 ? "/usr/bin/setpriv" : VISTADOR_RECORD_PATH, command);
}

TEST(OutputNames, AFolderThatCannotBeReadIsLookedThroughInBoundedTime) {
  test::TempDir dir;
  const std::string folder = dir.file("drop");
  ASSERT_EQ(::mkdir(folder.c_str(), 0733), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0333), 0);
  // The sample where that user may read it (the source tree may be out of reach:
  // under root's own folder, say).
  auto bytesOf = [](const std::string& path) {
    const std::string text = test::readFile(path);
    return test::Bytes(text.begin(), text.end());
  };
  const std::string sample =
      test::writeAssets(dir, bytesOf(kSample + ".vga"), bytesOf(kSample + ".pal"), "sample");
  // A few frames: each name looked at, and written.
  tools::Run few = asWriterOnly(dir, {sample, "-q", "--out", folder + "/", "--from=1", "--to=3"});
  EXPECT_EQ(few.status, 0) << few.errors;
  // Ten million, or one more than the most looked at: refused at once, saying
  // why, rather than that many looks. (A GIF in no folder would end at once a
  // run that got past the names.)
  for (const std::string frames : {"10000000", "100001"}) {
    tools::Run many = asWriterOnly(dir, {sample, "--out", folder + "/p", "--from=1",
                                         "--to=" + frames, "--gif", dir.file("none/z.gif")});
    EXPECT_EQ(many.status, 73);
    EXPECT_EQ(many.output, "");
    EXPECT_EQ(many.errors, "vistador-record: cannot look through " + folder + " for the names of " +
                               frames +
                               " frames: Permission denied (one by one, at most 100000 are "
                               "looked at); make it readable, or write the frames elsewhere\n");
  }
  ::chmod(folder.c_str(), 0700);
  EXPECT_EQ(tools::listing(folder),
            (std::set<std::string>{"frame-1.png", "frame-2.png", "frame-3.png"}));
}

TEST(OutputNames, NamesWithNewlinesAreShownAsAShellReadsThem) {
  test::TempDir dir;
  // The clip's kind, refused by its name.
  tools::Run clip =
      tools::run(VISTADOR_RECORD_PATH, {kSample, "--video", "a\nb.avi", "--from=1", "--to=2"});
  EXPECT_EQ(clip.status, 64);
  EXPECT_EQ(clip.errors.substr(0, clip.errors.find('\n')),
            "vistador-record: not a .mp4, .m4v, .mov or .webm name for --video: $'a\\nb.avi'");
  // The hint for a picture typed with its ending.
  const std::string base =
      test::writeAssets(dir, test::patternPicture(), test::patternPalette(), "odd\nname");
  tools::Run hint = tools::run(VISTADOR_RECORD_PATH, {"--text-only", base + ".vga"});
  EXPECT_EQ(hint.status, 0);
  EXPECT_EQ(hint.errors, "vistador-record: hint: $'" + dir.path() +
                             "/odd\\nname.vga' is the picture file; the program adds .vga and "
                             ".pal itself: type $'" +
                             dir.path() + "/odd\\nname'\n");
  // The base name itself: its newlines come out with the intro's in one write,
  // and the intro is still seen to end, so Space is pressed and frames come.
  const std::string lined =
      test::writeAssets(dir, test::patternPicture(), test::patternPalette(), "a\nb\nc");
  tools::Run frame =
      tools::run(VISTADOR_RECORD_PATH, {lined, "-q", "--frame", "2", "-o", dir.file("p")});
  EXPECT_EQ(frame.status, 0) << frame.errors;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("p-2.png")));
}

}  // namespace
