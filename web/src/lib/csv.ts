// The pre-scan of an activity CSV file before it is uploaded: the import
// needs the file's earliest and latest record time and its record count from
// the client, and a row the server cannot read would stop the import half
// way, so every row is checked here first and the user told which line fails.

import { parseApiTime } from './tokyo';

export type CsvKind = 'activity' | 'audio';

export interface CsvScan {
  /** Earliest and latest record start, milliseconds since the epoch. */
  startTime: number;
  endTime: number;
  dataCount: number;
}

export class CsvScanError extends Error {
  constructor(
    readonly line: number,
    message: string,
  ) {
    super(`${line}行目: ${message}`);
  }
}

/**
 * Splits CSV text into rows of fields: commas, double-quote quoting with
 * doubled quotes inside, CR LF or LF line ends. Each row carries the line
 * number it starts on.
 */
export function parseCsv(text: string): { line: number; fields: string[] }[] {
  const rows: { line: number; fields: string[] }[] = [];
  let fields: string[] = [];
  let field = '';
  let quoted = false;
  let line = 1;
  let rowLine = 1;
  let i = 0;
  const endRow = () => {
    fields.push(field);
    rows.push({ line: rowLine, fields });
    fields = [];
    field = '';
  };
  if (text.charCodeAt(0) === 0xfeff) i = 1;
  for (; i < text.length; i++) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"') {
        if (text[i + 1] === '"') {
          field += '"';
          i++;
        } else {
          quoted = false;
        }
      } else {
        if (ch === '\n') line++;
        field += ch;
      }
    } else if (ch === '"') {
      quoted = true;
    } else if (ch === ',') {
      fields.push(field);
      field = '';
    } else if (ch === '\r' && text[i + 1] === '\n') {
      // CR LF: the LF ends the row
    } else if (ch === '\n' || ch === '\r') {
      endRow();
      line++;
      rowLine = line;
    } else {
      field += ch;
    }
  }
  if (field !== '' || fields.length > 0) endRow();
  return rows;
}

// The writers' form: 2024-05-01 09:00:00.123456+0900 (offset +HHMM, +HH:MM or Z).
const STAMP = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{1,6}(Z|[+-]\d{2}:?\d{2})$/;

function readStamp(text: string, line: number, what: string): number {
  const t = text.trim();
  const ms = STAMP.test(t) ? parseApiTime(t) : NaN;
  if (!Number.isFinite(ms)) throw new CsvScanError(line, `${what}「${t}」が日時として読めません`);
  return ms;
}

function readInteger(text: string, line: number, what: string): void {
  if (!/^[+-]?\d+$/.test(text.trim())) throw new CsvScanError(line, `${what}「${text}」が整数ではありません`);
}

function readNumber(text: string, line: number, what: string): void {
  if (text.trim() === '' || !Number.isFinite(Number(text))) {
    throw new CsvScanError(line, `${what}「${text}」が数値ではありません`);
  }
}

/** Checks every row of a window or audio activity file and measures it. */
export function scanActivityCsv(text: string, kind: CsvKind): CsvScan {
  const rows = parseCsv(text);
  let startTime = Infinity;
  let endTime = -Infinity;
  let count = 0;
  for (const { line, fields } of rows) {
    if (fields.length === 1 && fields[0].trim() === '') {
      throw new CsvScanError(line, '空の行があります');
    }
    const need = kind === 'activity' ? 8 : 5;
    if (fields.length < need) {
      throw new CsvScanError(line, `項目が${need}個必要ですが${fields.length}個しかありません`);
    }
    const start = readStamp(fields[0], line, '開始時刻');
    if (kind === 'activity') {
      readInteger(fields[1], line, '継続時間');
      readNumber(fields[2], line, '移動距離X');
      readNumber(fields[3], line, '移動距離Y');
      readInteger(fields[4], line, '打鍵数');
      readInteger(fields[5], line, 'スクロール数');
    } else {
      readStamp(fields[1], line, '終了時刻');
      readInteger(fields[2], line, '継続時間');
    }
    startTime = Math.min(startTime, start);
    endTime = Math.max(endTime, start);
    count++;
  }
  if (count === 0) throw new CsvScanError(1, 'ファイルに記録がありません');
  return { startTime, endTime, dataCount: count };
}
