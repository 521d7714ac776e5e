-- The database file layout, schema version 3. Column order is physical order
-- and binds: older files are read by position.
-- Foreign keys are checked at the end of each transaction.

CREATE TABLE "activities_activity" (
  "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT,
  "start_time" datetime NOT NULL UNIQUE,
  "duration" integer NOT NULL,
  "distance_x" real NOT NULL,
  "distance_y" real NOT NULL,
  "strokes" integer NOT NULL,
  "scrolls" integer NOT NULL,
  "app" varchar(128) NOT NULL,
  "title" varchar(256) NOT NULL
);
-- Lets the hourly totals find the longest record at once.
CREATE INDEX "activities_activity_duration" ON "activities_activity" ("duration");

CREATE TABLE "activities_perspective" (
  "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT,
  "name" varchar(128) NOT NULL,
  "color" varchar(128) NOT NULL,
  "use_def_color" bool NOT NULL,
  "categorize_model" varchar(128) NULL,
  "index" integer NULL
);

CREATE TABLE "activities_category" (
  "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT,
  "name" varchar(128) NOT NULL,
  "color" varchar(128) NOT NULL,
  "perspective_id" bigint NOT NULL
    REFERENCES "activities_perspective" ("id") ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED,
  "index" integer NULL
);
CREATE INDEX "activities_category_perspective_id" ON "activities_category" ("perspective_id");

CREATE TABLE "activities_categorizedactivity" (
  "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT,
  "app" varchar(128) NOT NULL,
  "title" varchar(256) NOT NULL,
  "category_id" bigint NOT NULL
    REFERENCES "activities_category" ("id") ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED
);
CREATE INDEX "activities_categorizedactivity_category_id"
  ON "activities_categorizedactivity" ("category_id");

CREATE TABLE "activities_categorizedkeyword" (
  "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT,
  "word" varchar(128) NOT NULL,
  "positive" bool NOT NULL,
  "category_id" bigint NOT NULL
    REFERENCES "activities_category" ("id") ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED
);
CREATE INDEX "activities_categorizedkeyword_category_id"
  ON "activities_categorizedkeyword" ("category_id");

CREATE TABLE "activities_audioactivity" (
  "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT,
  "start_time" datetime NOT NULL UNIQUE,
  "end_time" datetime NOT NULL UNIQUE,
  "duration" integer NOT NULL,
  "start_app" varchar(128) NOT NULL,
  "start_title" varchar(256) NOT NULL,
  "longest_app" varchar(128) NULL,
  "longest_title" varchar(256) NULL,
  "another_app" varchar(128) NULL,
  "another_title" varchar(256) NULL,
  "selected" integer NOT NULL,
  "show_policy" integer NOT NULL
);

CREATE TABLE "activities_activitypredictor" (
  "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT,
  "p_id" integer NOT NULL,
  "name" varchar(128) NULL,
  "created_dtime" datetime NOT NULL,
  "num_of_labels" integer NOT NULL,
  "num_of_learning_data" integer NOT NULL,
  "score" varchar(4096) NULL,
  "using" bool NOT NULL,
  "data_start" datetime NULL,
  "data_end" datetime NULL
);

CREATE TABLE "activities_systemsettings" (
  "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT,
  "role" varchar(32) NOT NULL,
  "audio_activity_policy" integer NOT NULL,
  "duration_threshold" integer NOT NULL,
  "strokes_threshold" integer NOT NULL,
  "distance_threshold" integer NOT NULL
);

CREATE TABLE "activities_fileupdatehistory" (
  "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT,
  "fileName" varchar(128) NOT NULL,
  "uploadTime" datetime NOT NULL,
  "contents" varchar(100) NOT NULL,
  "startTime" datetime NOT NULL,
  "endTime" datetime NOT NULL,
  "dataCount" integer NOT NULL,
  "status" varchar(128) NOT NULL
);

CREATE TABLE "activities_categorizedactivityeval" (
  "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT,
  "category_id" bigint NOT NULL
    REFERENCES "activities_category" ("id") ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED,
  "app" varchar(128) NOT NULL,
  "title" varchar(256) NOT NULL
);
CREATE INDEX "activities_categorizedactivityeval_category_id"
  ON "activities_categorizedactivityeval" ("category_id");

CREATE TABLE "system_dbupdatehistory" (
  "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT,
  "fileName" varchar(128) NOT NULL,
  "uploadTime" datetime NOT NULL,
  "contents" varchar(100) NOT NULL,
  "status" varchar(128) NOT NULL
);

CREATE TABLE "system_vkmeta" (
  "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT,
  "key" varchar(64) NOT NULL,
  "value" varchar(64) NOT NULL
);

INSERT INTO "system_vkmeta" ("id", "key", "value") VALUES (1, 'schema_version', '3');
