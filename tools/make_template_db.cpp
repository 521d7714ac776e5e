// Build step: creates the template database from the schema SQL and the
// fixture. Usage: make_template_db SCHEMA.sql FIXTURE.json OUT.sqlite3
#include <filesystem>
#include <iostream>

#include "common/files.h"
#include "common/sqlite.h"
#include "system/fixture.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_template_db SCHEMA.sql FIXTURE.json OUT.sqlite3\n";
    return 2;
  }
  try {
    std::filesystem::path out = argv[3];
    auto tmp = out;
    tmp += ".tmp";
    std::filesystem::remove(tmp);
    {
      auto db = vk::db::Connection::open(tmp, {.create = true});
      vk::db::Transaction tx(db);
      db.exec(vk::read_file(argv[1]));
      vk::system::load_fixture(db, vk::system::read_fixture(argv[2]));
      tx.commit();
    }
    std::filesystem::rename(tmp, out);
  } catch (const std::exception& e) {
    std::cerr << "make_template_db: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
