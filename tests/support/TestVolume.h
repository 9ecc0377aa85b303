#pragma once
// A volume of a chosen file system, made and mounted by a test in a folder of its own: a loop
// image through a FUSE driver (exFAT, NTFS, FAT read-only), the kernel's drivers where the
// kernel has them, a tmpfs, or the read-error view of a folder (tspot-failfs). Taken down in
// every case: unmounted, its FUSE server waited for, its loop device detached.

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>

namespace tspot::test {

class LoopDevice;

enum class VolumeKind {
  ExfatFuse,    // mkfs.exfat image on a loop device, mount.exfat-fuse
  NtfsFuse,     // mkntfs image, ntfs-3g
  FatFuseRo,    // mkfs.vfat image filled through fusefat, then mounted by fusefat read-only
  KernelVfat,   // the kernel's vfat on a loop device
  KernelExfat,  // the kernel's exfat on a loop device
  KernelNtfs3,  // the kernel's ntfs3 on a loop device
  Tmpfs,        // the kernel's tmpfs
};

const char* VolumeName(VolumeKind kind);

class TestVolume {
 public:
  // Makes the volume in `work` (an image there, mounted at `work`/mnt) and writes `files`
  // (path relative to the top, bytes) on it before it is used; ok() false, with why(), when a
  // tool is missing or the kernel refuses (the test then skips with that message).
  TestVolume(VolumeKind kind, const std::string& work,
             const std::map<std::string, std::string>& files);
  ~TestVolume();
  TestVolume(const TestVolume&) = delete;
  TestVolume& operator=(const TestVolume&) = delete;

  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  // The mount point, without a trailing "/".
  const std::string& top() const { return mnt_; }
  std::string operator/(const std::string& rel) const { return mnt_ + "/" + rel; }
  bool readOnly() const { return readOnly_; }

 private:
  bool Mount(const std::string& command);
  void Unmount();

  std::string work_, mnt_, why_;
  std::unique_ptr<LoopDevice> loop_;
  bool ok_ = false, mounted_ = false, readOnly_ = false;
};

// The read-error view of `source` at `mountPoint` (tspot-failfs), whose reads of files named
// as in the rules ("name=count,...": the first `count` reads of files of that last name fail
// with EIO, -1 every read) fail; unmounted and its server waited for when the object goes.
// The rules are kept in `rulesFile`; SetRules replaces them, with fresh counts.
class FailingView {
 public:
  FailingView(const std::string& source, const std::string& mountPoint,
              const std::string& rulesFile, const std::string& rules);
  void SetRules(const std::string& rules);
  ~FailingView();
  FailingView(const FailingView&) = delete;
  FailingView& operator=(const FailingView&) = delete;

  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }

 private:
  std::string mnt_, rulesFile_, why_;
  pid_t server_ = -1;
  int rulesVersion_ = 0;
  bool ok_ = false;
};

}  // namespace tspot::test
