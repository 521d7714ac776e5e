import { Card } from '../../components/states';

/** One download of every record and definition, as a zip the imports read back. */
export function ExportCard() {
  return (
    <Card title="すべてを書き出す" class="span-6" id="card-export">
      <p class="small">
        すべての記録（ウィンドウと音声）と、観点・カテゴリ・登録ペア・キーワードの定義を 1 つの zip ファイルにまとめてダウンロードします。 中の CSV は「CSV
        の取り込み」で、データベースの写し（db.sqlite3）は「データベースのアップロード」から読み戻せます。
      </p>
      <p class="small muted">記録が多いと、ダウンロードが始まるまでしばらくかかります。</p>
      <a class="btn primary" href="/api/ext/export/" download data-testid="export-all">
        zip をダウンロード
      </a>
    </Card>
  );
}
