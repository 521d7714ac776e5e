#!/usr/bin/env python3
"""Writes the corpus entries too large to commit into the folder given,
one subfolder per fuzz target. The corpus replay test reads them beside the
committed corpus; run_fuzzers.sh starts the fuzzers from both."""
import os
import sys


def write(root, target, name, data):
    folder = os.path.join(root, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def main(root):
    # The body that once ended the process: an array 50,000 deep.
    deep = 50_000
    write(root, "json_body", "refused-deep-array-50000", '{"a":' + "[" * deep + "]" * deep + ',"b":0}')
    write(root, "json_body", "refused-deep-object-50000", '{"a":' * deep + "0" + "}" * deep)
    write(root, "json_body", "refused-unclosed-deep", "[" * deep)
    write(root, "json_body", "refused-too-many-values", "[" + "0," * 1_000_001 + "0]")
    write(root, "settings", "refused-deep-setting", '{"Host_api":' + "[" * deep + "]" * deep + "}")
    write(root, "settings", "refused-long-text", '{"Host_api":"' + "x" * (1 << 20) + '"}')
    write(root, "csv_import", "refused-long-field",
          "\x002024-05-01 09:00:00.000000+0900,1,0,0,0,0,app," + "t" * (1 << 20) + "\n"
          + "\x00,\n")
    write(root, "query", "read-long-query", "&".join(f"start={i}" for i in range(20_000)))
    boundary = b"----b"
    payload = (b"--" + boundary + b"\r\nContent-Disposition: form-data; name=\"file\"; "
               b"filename=\"a.csv\"\r\n\r\n" + b"x" * (512 * 1024) + b"\r\n--" + boundary + b"--\r\n")
    write(root, "http_request", "read-large-multipart",
          b"POST /api/Activity/file_upload/ HTTP/1.1\r\nHost: 127.0.0.1\r\n"
          b"Content-Type: multipart/form-data; boundary=" + boundary + b"\r\n"
          b"Content-Length: " + str(len(payload)).encode() + b"\r\n\r\n" + payload)

if __name__ == "__main__":
    main(sys.argv[1])
