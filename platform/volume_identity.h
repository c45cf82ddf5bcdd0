// Which drive a path lies on, decided by identity rather than by name: a
// restore or an image written through a link, a bind or FUSE mount, or a
// device stacked on the card must still be known to land on the card. Also
// the free space and the mount point of the file system that would take
// such a write.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/volumes.h"

namespace plat {

// Block devices by number, "8:17".
using TDeviceNumbers = std::set<std::string>;

// The number of the device whose file system holds the existing `path`
// ("8:17"); empty when there is no such file.
std::string FileSystemDevice(const std::string& path);

// The devices that hold what is written at `path` (which need not exist: its
// nearest existing ancestor, links resolved, stands for it): its file
// system's device number and the block device its mount names as source. A
// device node stands for itself, its partitions and what is stacked on them.
TDeviceNumbers PathDevices(const std::string& path, const TVolumeRoots& roots);

// A source device's drive: the device, its partitions, and every device
// stacked on any of them (sysfs holders), however deep.
TDeviceNumbers DriveDevices(const std::string& device_path, const TVolumeRoots& roots);

// True when writing `target` could change `source` (a device, or a disk-image
// file: the file itself, or a loop device backed by it). A loop device of the
// source's drive (or one the source is stacked on) puts the drive on the file
// system that holds its backing file. An empty path on either side is never
// on the source.
bool IsOnSourceDrive(const std::string& target, const std::string& source,
                     const TVolumeRoots& roots);

// The mount point of the file system that would hold `folder`; empty when the
// mount table does not say.
std::string FolderMountPoint(const std::string& folder, const TVolumeRoots& roots = {});

// Bytes an unprivileged writer may still use on the file system that would
// hold `folder` (statvfs's f_bavail); false when it cannot be asked.
bool FolderFreeSpace(const std::string& folder, int64_t& free_bytes);

}  // namespace plat
