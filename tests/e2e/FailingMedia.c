/* failing_media: a read-only FUSE file system over a backing folder, for the end-to-end tests of
 * a wallpaper whose medium fails while it is read (a network share that drops, a worn USB stick).
 * Every file and folder of the backing folder shows as it is, without its write permissions,
 * except that a file whose name says so goes wrong past a byte count N:
 *
 *   eio-after-N-...   every read of a byte at N or beyond fails with EIO; a read that starts
 *                     before N gives the bytes before it
 *   eof-after-N-...   the file ends at N: a read there or beyond gives 0 bytes, one that starts
 *                     before N the bytes before it; its length stays the whole file's
 *
 * Files are opened with direct I/O, so each read of a program reaches the file system as the
 * program asked for it, nothing is served from the kernel's cache of pages, and a file written
 * into the backing folder afresh is read afresh.
 *
 *   failing_media BACKING MOUNTPOINT [FUSE options]
 *
 * Built for the host, with libfuse3. */
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char backing[PATH_MAX];

/* The backing path of a path in the file system (which starts with "/"); 0 when it is too long. */
static int Backing(const char* path, char* out)
{
    const int n = snprintf(out, PATH_MAX, "%s%s", backing, path);
    return n > 0 && n < PATH_MAX;
}

enum Fault { None, Eio, Eof };

/* The fault that a file's name asks for, and the byte count it names. */
static enum Fault FaultOf(const char* path, off_t* limit)
{
    const char* name = strrchr(path, '/');
    name = name ? name + 1 : path;
    enum Fault fault = None;
    if (strncmp(name, "eio-after-", 10) == 0)
        fault = Eio;
    else if (strncmp(name, "eof-after-", 10) == 0)
        fault = Eof;
    else
        return None;
    char* end = NULL;
    errno = 0;
    const unsigned long long n = strtoull(name + 10, &end, 10);
    if (errno != 0 || end == name + 10 || *end != '-')
        return None;
    *limit = (off_t)n;
    return fault;
}

static void* Init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    /* Nothing cached: what the backing folder holds now is what is served. */
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    return NULL;
}

static int GetAttr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    (void)fi;
    char real[PATH_MAX];
    if (!Backing(path, real))
        return -ENAMETOOLONG;
    if (lstat(real, st) != 0)
        return -errno;
    st->st_mode &= ~(mode_t)0222;
    return 0;
}

static int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset,
                   struct fuse_file_info* fi, enum fuse_readdir_flags flags)
{
    (void)offset, (void)fi, (void)flags;
    char real[PATH_MAX];
    if (!Backing(path, real))
        return -ENAMETOOLONG;
    DIR* dir = opendir(real);
    if (!dir)
        return -errno;
    for (struct dirent* e; (e = readdir(dir)) != NULL;)
        if (fill(buf, e->d_name, NULL, 0, 0) != 0)
            break;
    closedir(dir);
    return 0;
}

static int Open(const char* path, struct fuse_file_info* fi)
{
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    char real[PATH_MAX];
    if (!Backing(path, real))
        return -ENAMETOOLONG;
    const int fd = open(real, O_RDONLY);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    fi->direct_io = 1;
    return 0;
}

static int Read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    off_t limit = 0;
    const enum Fault fault = FaultOf(path, &limit);
    if (fault != None && offset >= limit)
        return fault == Eio ? -EIO : 0;
    if (fault != None && (off_t)size > limit - offset)
        size = (size_t)(limit - offset);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread((int)fi->fh, buf + done, size - done, offset + (off_t)done);
        if (n < 0)
            return -errno;
        if (n == 0)
            break;
        done += (size_t)n;
    }
    return (int)done;
}

static int Release(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    close((int)fi->fh);
    return 0;
}

static const struct fuse_operations operations = {
    .init = Init,
    .getattr = GetAttr,
    .readdir = ReadDir,
    .open = Open,
    .read = Read,
    .release = Release,
};

int main(int argc, char* argv[])
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s BACKING MOUNTPOINT [FUSE options]\n", argv[0]);
        return 2;
    }
    if (!realpath(argv[1], backing)) {
        perror(argv[1]);
        return 1;
    }
    /* FUSE takes the rest: the mount point and its options. */
    argv[1] = argv[0];
    return fuse_main(argc - 1, argv + 1, &operations, NULL);
}
