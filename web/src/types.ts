// JSON shapes of the server's answers, as the dashboard reads them.

export interface ActivityRecord {
  start_time: string | null;
  duration: number;
  distance_x: number | null;
  distance_y: number | null;
  strokes: number | null;
  scrolls: number | null;
  app: string | null;
  title: string | null;
}

export interface ColorInfo {
  backgroundColor: string;
  stringColor: string;
  categoryId: number | null;
  eventId: number | null;
  categoryName: string;
  fontWeight?: string;
  possibility?: string;
}

export interface CategorizedRecord extends ActivityRecord {
  color_info: ColorInfo;
}

export interface CategoryGroup {
  backgroundColor: string;
  stringColor: string;
  categoryName: string;
  categoryId: number | null;
  eventId: number | null;
  activities: ActivityRecord[];
}

export interface MultiCategoryGroup {
  backgroundColor: string;
  stringColor: string;
  categoryName: string;
  categoryId: number | null;
  eventId: number | null;
  categories: CategoryGroup[];
}

export interface Page<T> {
  current: number;
  count: number;
  final: number;
  next: string | null;
  previous: string | null;
  results: T[];
}

export interface HourBucket {
  hour: string;
  duration: number;
}

export interface WorkingBar {
  title: string;
  color: string;
  start_time: string;
  end_time: string;
}

export interface Slot {
  index: string;
  value: number;
}

export interface PeriodicalCategory {
  name: string | null;
  backgroundColor: string | null;
  data_array: Slot[];
}

export interface SystemSettings {
  id: number;
  role: string;
  audio_activity_policy: number;
  duration_threshold: number;
  strokes_threshold: number;
  distance_threshold: number;
}

export interface Perspective {
  id: number;
  name: string;
  color: string;
  use_def_color: boolean;
  index: number | null;
  categorize_model: string | null;
}

export interface Category {
  id: number;
  perspective: number;
  name: string;
  color: string;
  index: number | null;
}

export interface RegisteredPair {
  id: number;
  category: number;
  app: string;
  title: string;
}

export interface Keyword {
  id: number;
  category: number;
  word: string;
  positive: boolean;
}

export interface NestedCategory extends Category {
  activities: RegisteredPair[];
  key_words: Keyword[];
}

export interface NestedPerspective extends Perspective {
  categories: NestedCategory[];
}

export interface EditorItem {
  index: number;
  id: number;
  perspective?: number;
  name: string;
  color: string;
  delete_flag: boolean;
}

export interface Candidate {
  word: string;
  count: number;
}

export interface AudioActivity {
  id: number;
  start_time: string;
  end_time: string;
  duration: number;
  start_app: string;
  start_title: string;
  longest_app: string | null;
  longest_title: string | null;
  another_app: string | null;
  another_title: string | null;
  selected: number;
  show_policy: number;
}

export type AudioSettings = Record<string, number | string | null>;

export interface DbExtent {
  startTime: string;
  endTime: string;
  count: number;
}

export interface Predictor {
  id: number;
  p_id: number;
  name: string | null;
  created_dtime: string;
  data_start: string | null;
  data_end: string | null;
  num_of_labels: number;
  num_of_learning_data: number;
  score: string | null;
  using: boolean;
}

export interface FileHistory {
  fileName: string;
  uploadTime: string;
  contents: string;
  startTime: string;
  endTime: string;
  dataCount: number;
  status: string;
}

export interface DbUploadHistory {
  fileName: string;
  uploadTime: string;
  contents: string;
  status: string;
}

export interface DbUploadResult {
  path: string;
  f_id: number;
}

export interface CopyResult {
  target: string;
  result: string;
}
