<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>Archive_T</name>
    <message>
        <source>新建档案</source>
        <translation>新建档案</translation>
    </message>
    <message>
        <source>档案名称</source>
        <translation>档案名称</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>创建时间</translation>
    </message>
</context>
<context>
    <name>Charts</name>
    <message>
        <source>%1 个读数，每柱 %2 个：各组正常、偏高、偏低读数中的最大值</source>
        <translation>%1 个读数，每柱 %2 个：各组正常、偏高、偏低读数中的最大值</translation>
    </message>
    <message>
        <source>%1 个读数，每点 %2 个的平均值；细线为各组最小值和最大值</source>
        <translation>%1 个读数，每点 %2 个的平均值；细线为各组最小值和最大值</translation>
    </message>
</context>
<context>
    <name>CodeTables</name>
    <message>
        <source>硬度制</source>
        <translation>硬度制</translation>
    </message>
    <message>
        <source>强度制</source>
        <translation>强度制</translation>
    </message>
    <message>
        <source>钢和铸钢</source>
        <translation>钢和铸钢</translation>
    </message>
    <message>
        <source>合金工具钢</source>
        <translation>合金工具钢</translation>
    </message>
    <message>
        <source>不锈钢</source>
        <translation>不锈钢</translation>
    </message>
    <message>
        <source>锻钢</source>
        <translation>锻钢</translation>
    </message>
    <message>
        <source>铸铅合金</source>
        <translation>铸铅合金</translation>
    </message>
    <message>
        <source>铜锌合金</source>
        <translation>铜锌合金</translation>
    </message>
    <message>
        <source>铜锡合金</source>
        <translation>铜锡合金</translation>
    </message>
    <message>
        <source>灰铸铁</source>
        <translation>灰铸铁</translation>
    </message>
    <message>
        <source>球墨铸铁</source>
        <translation>球墨铸铁</translation>
    </message>
    <message>
        <source>纯铜</source>
        <translation>纯铜</translation>
    </message>
    <message>
        <source>高碳钢</source>
        <translation>高碳钢</translation>
    </message>
    <message>
        <source>铬钢</source>
        <translation>铬钢</translation>
    </message>
    <message>
        <source>铬钒钢</source>
        <translation>铬钒钢</translation>
    </message>
    <message>
        <source>铬镍钢</source>
        <translation>铬镍钢</translation>
    </message>
    <message>
        <source>铬钼钢</source>
        <translation>铬钼钢</translation>
    </message>
    <message>
        <source>铬镍钼钢</source>
        <translation>铬镍钼钢</translation>
    </message>
    <message>
        <source>铬锰硅钢</source>
        <translation>铬锰硅钢</translation>
    </message>
    <message>
        <source>超高强度钢</source>
        <translation>超高强度钢</translation>
    </message>
    <message>
        <source>D型探头</source>
        <translation>D型探头</translation>
    </message>
    <message>
        <source>DC型探头</source>
        <translation>DC型探头</translation>
    </message>
    <message>
        <source>DL型探头</source>
        <translation>DL型探头</translation>
    </message>
    <message>
        <source>D15型探头</source>
        <translation>D15型探头</translation>
    </message>
    <message>
        <source>G型探头</source>
        <translation>G型探头</translation>
    </message>
    <message>
        <source>C型探头</source>
        <translation>C型探头</translation>
    </message>
    <message>
        <source>下</source>
        <translation>下</translation>
    </message>
    <message>
        <source>斜下</source>
        <translation>斜下</translation>
    </message>
    <message>
        <source>水平</source>
        <translation>水平</translation>
    </message>
    <message>
        <source>斜上</source>
        <translation>斜上</translation>
    </message>
    <message>
        <source>上</source>
        <translation>上</translation>
    </message>
</context>
<context>
    <name>DFUMain</name>
    <message>
        <source>DFUMain</source>
        <translation>DFUMain</translation>
    </message>
    <message>
        <source>Open Upgrade File</source>
        <translation>Open Upgrade File</translation>
    </message>
    <message>
        <source>Connect Device</source>
        <translation>Connect Device</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>GOTO bootloader</source>
        <translation>GOTO bootloader</translation>
    </message>
    <message>
        <source>refresh</source>
        <translation>refresh</translation>
    </message>
</context>
<context>
    <name>DataTable</name>
    <message>
        <source>编号</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>日期时间</source>
        <translation>日期时间</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>标记误差大数据</source>
        <translation>标记误差大数据</translation>
    </message>
    <message>
        <source>标记其他测量类型数据</source>
        <translation>标记其他测量类型数据</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>撤销标记</source>
        <translation>撤销标记</translation>
    </message>
    <message>
        <source>撤销全部标记</source>
        <translation>撤销全部标记</translation>
    </message>
    <message>
        <source>删除被标记的数据</source>
        <translation>删除被标记的数据</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>平均值</translation>
    </message>
    <message>
        <source>数据删除提示</source>
        <translation>数据删除提示</translation>
    </message>
    <message>
        <source>S.Dev</source>
        <translation>极差</translation>
    </message>
    <message numerus="yes">
        <source>要从测量“%1”中删除 %n 个读数吗？删除后无法恢复。</source>
        <translation>
            <numerusform>要从测量“%1”中删除 %n 个读数吗？删除后无法恢复。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DeviceController</name>
    <message>
        <source>仪器已断开连接</source>
        <translation>仪器已断开连接</translation>
    </message>
    <message>
        <source>已自动连接仪器（%1）</source>
        <translation>已自动连接仪器（%1）</translation>
    </message>
    <message>
        <source>正在写入设置...</source>
        <translation>正在写入设置...</translation>
    </message>
    <message>
        <source>设置已写入仪器</source>
        <translation>设置已写入仪器</translation>
    </message>
    <message>
        <source>编号 </source>
        <translation>编号 </translation>
    </message>
</context>
<context>
    <name>DeviceFeedback</name>
    <message>
        <source>读取到的记录保存在档案“%1”中。</source>
        <translation>读取到的记录保存在档案“%1”中。</translation>
    </message>
    <message>
        <source>仪器发送的屏幕图片尺寸过大，已拒绝</source>
        <translation>仪器发送的屏幕图片尺寸过大，已拒绝</translation>
    </message>
    <message>
        <source>仪器发送的屏幕图片无法识别，已丢弃</source>
        <translation>仪器发送的屏幕图片无法识别，已丢弃</translation>
    </message>
    <message>
        <source>仪器发送的屏幕图片不完整，已丢弃</source>
        <translation>仪器发送的屏幕图片不完整，已丢弃</translation>
    </message>
    <message>
        <source>未找到仪器：没有 USB 标识为 %1 的串口。请检查仪器是否已连接并开机。</source>
        <translation>未找到仪器：没有 USB 标识为 %1 的串口。请检查仪器是否已连接并开机。</translation>
    </message>
    <message>
        <source>串口 %1 已被其他程序占用，请关闭该程序后再连接。</source>
        <translation>串口 %1 已被其他程序占用，请关闭该程序后再连接。</translation>
    </message>
    <message>
        <source>无法打开串口 %1。</source>
        <translation>无法打开串口 %1。</translation>
    </message>
    <message>
        <source>没有访问串口的权限，请按说明文件安装 udev 规则。</source>
        <translation>没有访问串口的权限，请按说明文件安装 udev 规则。</translation>
    </message>
    <message>
        <source>仪器已断开：串口 %1 不存在。请重新连接仪器。</source>
        <translation>仪器已断开：串口 %1 不存在。请重新连接仪器。</translation>
    </message>
    <message>
        <source>无法打开串口 %1：%2</source>
        <translation>无法打开串口 %1：%2</translation>
    </message>
    <message>
        <source>硬度/强度</source>
        <translation>硬度/强度</translation>
    </message>
    <message>
        <source>测量材料</source>
        <translation>测量材料</translation>
    </message>
    <message>
        <source>冲击方向</source>
        <translation>冲击方向</translation>
    </message>
    <message>
        <source>冲击次数</source>
        <translation>冲击次数</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>阈值上限</source>
        <translation>阈值上限</translation>
    </message>
    <message>
        <source>阈值下限</source>
        <translation>阈值下限</translation>
    </message>
    <message>
        <source>仪器没有接受这些设置：%1</source>
        <translation>仪器没有接受这些设置：%1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>、</translation>
    </message>
    <message>
        <source>这些设置没有写入（没有值，或与硬度/强度、材料、单位不符）：%1</source>
        <translation>这些设置没有写入（没有值，或与硬度/强度、材料、单位不符）：%1</translation>
    </message>
    <message>
        <source>仪器未连接：串口 %1 不存在。请连接仪器并开机。</source>
        <translation>仪器未连接：串口 %1 不存在。请连接仪器并开机。</translation>
    </message>
</context>
<context>
    <name>ExcelExport</name>
    <message>
        <source>编号</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>创建时间</translation>
    </message>
    <message>
        <source>硬度/强度</source>
        <translation>硬度/强度</translation>
    </message>
    <message>
        <source>测量材料</source>
        <translation>测量材料</translation>
    </message>
    <message>
        <source>冲击装置</source>
        <translation>冲击装置</translation>
    </message>
    <message>
        <source>冲击方向</source>
        <translation>冲击方向</translation>
    </message>
    <message>
        <source>上限阈值</source>
        <translation>上限阈值</translation>
    </message>
    <message>
        <source>下限阈值</source>
        <translation>下限阈值</translation>
    </message>
</context>
<context>
    <name>FormExport</name>
    <message>
        <source>导出数据</source>
        <translation>导出数据</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Excel 工作簿：全部档案，每个档案一张工作表。</source>
        <translation>Excel 工作簿：全部档案，每个档案一张工作表。</translation>
    </message>
    <message>
        <source>PDF 测试报告：当前测量“%1”。</source>
        <translation>PDF 测试报告：当前测量“%1”。</translation>
    </message>
    <message>
        <source>PDF 测试报告：当前测量。尚未选择测量，请先在左侧选择一个。</source>
        <translation>PDF 测试报告：当前测量。尚未选择测量，请先在左侧选择一个。</translation>
    </message>
    <message>
        <source>保存到 %1（文件名为导出时间）</source>
        <translation>保存到 %1（文件名为导出时间）</translation>
    </message>
</context>
<context>
    <name>FormNewTable</name>
    <message>
        <source>新建档案</source>
        <translation>新建档案</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>FormReadDevData</name>
    <message>
        <source>读取数据</source>
        <translation>读取数据</translation>
    </message>
    <message>
        <source>从以下编号开始和结束读取</source>
        <translation>从以下编号开始和结束读取</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>FormRename</name>
    <message>
        <source>重命名</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>HTZ-710 里氏硬度计</source>
        <translation>HTZ-710 里氏硬度计</translation>
    </message>
    <message>
        <source> 打开</source>
        <translation> 打开</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>存储</source>
        <translation>存储</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>读取数据</source>
        <translation>读取数据</translation>
    </message>
    <message>
        <source>读取图片</source>
        <translation>读取图片</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>设定</source>
        <translation>设定</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>硬度/强度</source>
        <translation>硬度/强度</translation>
    </message>
    <message>
        <source> 请选择</source>
        <translation> 请选择</translation>
    </message>
    <message>
        <source>测量材料</source>
        <translation>测量材料</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>请选择</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>冲击装置</source>
        <translation>冲击装置</translation>
    </message>
    <message>
        <source>冲击方向</source>
        <translation>冲击方向</translation>
    </message>
    <message>
        <source>冲击次数</source>
        <translation>冲击次数</translation>
    </message>
    <message>
        <source>    次</source>
        <translation>    次</translation>
    </message>
    <message>
        <source>阈值上限</source>
        <translation>阈值上限</translation>
    </message>
    <message>
        <source>阈值下限</source>
        <translation>阈值下限</translation>
    </message>
    <message>
        <source>记录一些备注信息....</source>
        <translation>记录一些备注信息....</translation>
    </message>
    <message>
        <source>读取设置</source>
        <translation>读取设置</translation>
    </message>
    <message>
        <source>写入设备</source>
        <translation>写入设备</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>移动</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>未连接设备</source>
        <translation>未连接设备</translation>
    </message>
    <message>
        <source> 数据</source>
        <translation> 数据</translation>
    </message>
    <message>
        <source>直方图</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source> 折线图</source>
        <translation> 折线图</translation>
    </message>
    <message>
        <source>表格</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>折线图</source>
        <translation>折线图</translation>
    </message>
    <message>
        <source>页</source>
        <translation>页</translation>
    </message>
    <message>
        <source>测量图片</source>
        <translation>测量图片</translation>
    </message>
    <message>
        <source>暂无图片显示，快去导入图片吧</source>
        <translation>暂无图片显示，快去导入图片吧</translation>
    </message>
    <message>
        <source>导入图片</source>
        <translation>导入图片</translation>
    </message>
    <message>
        <source> 测量值：</source>
        <translation> 测量值：</translation>
    </message>
    <message>
        <source> 测量次数：</source>
        <translation> 测量次数：</translation>
    </message>
    <message>
        <source>-/-</source>
        <translation>-/-</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>平均值</translation>
    </message>
    <message>
        <source>读取全部数据</source>
        <translation>读取全部数据</translation>
    </message>
    <message>
        <source>从编号开始..</source>
        <translation>从编号开始..</translation>
    </message>
    <message>
        <source>读取全部图片</source>
        <translation>读取全部图片</translation>
    </message>
    <message>
        <source>图片缓冲区</source>
        <translation>图片缓冲区</translation>
    </message>
    <message>
        <source>请先连接设备</source>
        <translation>请先连接设备</translation>
    </message>
    <message>
        <source>已连接设备</source>
        <translation>已连接设备</translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation>断开连接</translation>
    </message>
    <message>
        <source>从设备读取图片，可能需要比较长的等待时间，是否继续？</source>
        <translation>从设备读取图片，可能需要比较长的等待时间，是否继续？</translation>
    </message>
    <message>
        <source>缓冲区没有数据，请先从设备上读取。</source>
        <translation>缓冲区没有数据，请先从设备上读取。</translation>
    </message>
    <message>
        <source>读取图片完成，是否自动同步到“从设备上传”的数据表？</source>
        <translation>读取图片完成，是否自动同步到“从设备上传”的数据表？</translation>
    </message>
    <message>
        <source>或者自行通过右键同步</source>
        <translation>或者自行通过右键同步</translation>
    </message>
    <message>
        <source>从设备上传</source>
        <translation>从设备上传</translation>
    </message>
    <message>
        <source>无法创建文件，请使用管理员权限运行程序。</source>
        <translation>无法创建文件，请使用管理员权限运行程序。</translation>
    </message>
    <message>
        <source>无法启动固件升级程序：%1</source>
        <translation>无法启动固件升级程序：%1</translation>
    </message>
    <message>
        <source>保存数据到文件</source>
        <translation>保存数据到文件</translation>
    </message>
    <message>
        <source>打开数据文件</source>
        <translation>打开数据文件</translation>
    </message>
    <message>
        <source>无法打开数据文件，文件已损坏或格式不符。</source>
        <translation>无法打开数据文件，文件已损坏或格式不符。</translation>
    </message>
    <message>
        <source>是否清空现有列表数据？</source>
        <translation>是否清空现有列表数据？</translation>
    </message>
    <message>
        <source>导出数据</source>
        <translation>导出数据</translation>
    </message>
    <message>
        <source>无法打开文件夹：%1</source>
        <translation>无法打开文件夹：%1</translation>
    </message>
    <message>
        <source>新建档案</source>
        <translation>新建档案</translation>
    </message>
    <message>
        <source>新建测量</source>
        <translation>新建测量</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>同步信息到测量</source>
        <translation>同步信息到测量</translation>
    </message>
    <message>
        <source>属性</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>导出excel文件</source>
        <translation>导出excel文件</translation>
    </message>
    <message>
        <source>导出PDF</source>
        <translation>导出PDF</translation>
    </message>
    <message>
        <source>同步图片数据</source>
        <translation>同步图片数据</translation>
    </message>
    <message>
        <source>数据删除提示</source>
        <translation>数据删除提示</translation>
    </message>
    <message>
        <source>请选择需要同步的list数据</source>
        <translation>请选择需要同步的list数据</translation>
    </message>
    <message>
        <source>同步完成</source>
        <translation>同步完成</translation>
    </message>
    <message>
        <source>请选择需要导出的list数据</source>
        <translation>请选择需要导出的list数据</translation>
    </message>
    <message>
        <source>同步图片会根据编号名字同步，如果已存在数据则覆盖，是否继续？</source>
        <translation>同步图片会根据编号名字同步，如果已存在数据则覆盖，是否继续？</translation>
    </message>
    <message>
        <source>图片同步完成</source>
        <translation>图片同步完成</translation>
    </message>
    <message>
        <source>设置无法读取，没有生效。</source>
        <translation>设置无法读取，没有生效。</translation>
    </message>
    <message>
        <source>未保存的数据</source>
        <translation>未保存的数据</translation>
    </message>
    <message>
        <source>档案中有尚未保存的修改。关闭前是否保存？</source>
        <translation>档案中有尚未保存的修改。关闭前是否保存？</translation>
    </message>
    <message>
        <source>上次未正常结束时留下的未保存数据无法读取，已丢弃。</source>
        <translation>上次未正常结束时留下的未保存数据无法读取，已丢弃。</translation>
    </message>
    <message>
        <source>恢复数据</source>
        <translation>恢复数据</translation>
    </message>
    <message>
        <source>程序上次没有正常结束，留下了未保存的数据：%1 个档案，%2 次测量。是否恢复？</source>
        <translation>程序上次没有正常结束，留下了未保存的数据：%1 个档案，%2 次测量。是否恢复？</translation>
    </message>
    <message>
        <source>测量的图片太大：这样保存的文件将无法再打开。请删除或换小一些图片后再保存。</source>
        <translation>测量的图片太大：这样保存的文件将无法再打开。请删除或换小一些图片后再保存。</translation>
    </message>
    <message>
        <source>无法打开数据文件：文件中的图片太大，打开它需要的内存超过了允许的范围。</source>
        <translation>无法打开数据文件：文件中的图片太大，打开它需要的内存超过了允许的范围。</translation>
    </message>
    <message>
        <source>还没有从设备读取设置，没有可同步的信息。请先连接设备并点击“读取设置”。</source>
        <translation>还没有从设备读取设置，没有可同步的信息。请先连接设备并点击“读取设置”。</translation>
    </message>
    <message>
        <source>没有同步任何图片。</source>
        <translation>没有同步任何图片。</translation>
    </message>
    <message>
        <source>%1 张图片无法读取，对应测量的图片没有改变。</source>
        <translation>%1 张图片无法读取，对应测量的图片没有改变。</translation>
    </message>
    <message>
        <source>请先在列表中选择一个档案：图片同步到它的测量中。</source>
        <translation>请先在列表中选择一个档案：图片同步到它的测量中。</translation>
    </message>
    <message>
        <source>所选档案中没有以图片编号命名的测量。</source>
        <translation>所选档案中没有以图片编号命名的测量。</translation>
    </message>
    <message>
        <source>S.Dev</source>
        <translation>极差</translation>
    </message>
    <message>
        <source>data Files</source>
        <translation>数据文件</translation>
    </message>
    <message>
        <source>已保存到 %1</source>
        <translation>已保存到 %1</translation>
    </message>
    <message>
        <source>已打开 %1</source>
        <translation>已打开 %1</translation>
    </message>
    <message>
        <source>已导出到 %1</source>
        <translation>已导出到 %1</translation>
    </message>
    <message>
        <source>文件已导出，但没有找到能打开它的程序：
%1</source>
        <translation>文件已导出，但没有找到能打开它的程序：
%1</translation>
    </message>
    <message>
        <source>打开所在文件夹</source>
        <translation>打开所在文件夹</translation>
    </message>
    <message>
        <source>设备上没有图片！</source>
        <translation>设备上没有图片！</translation>
    </message>
    <message>
        <source>已读取仪器设置</source>
        <translation>已读取仪器设置</translation>
    </message>
    <message>
        <source>请先读取仪器设置或选择硬度/强度，再写入设备。</source>
        <translation>请先读取仪器设置或选择硬度/强度，再写入设备。</translation>
    </message>
    <message>
        <source>正在从仪器读取数据，现在升级固件会中断读取。是否继续？</source>
        <translation>正在从仪器读取数据，现在升级固件会中断读取。是否继续？</translation>
    </message>
    <message>
        <source>找不到数据文件 %1</source>
        <translation>找不到数据文件 %1</translation>
    </message>
    <message>
        <source>已自动连接仪器（%1），已读取仪器设置</source>
        <translation>已自动连接仪器（%1），已读取仪器设置</translation>
    </message>
    <message>
        <source>正在从仪器读取数据，关闭窗口会中断读取。是否关闭？</source>
        <translation>正在从仪器读取数据，关闭窗口会中断读取。是否关闭？</translation>
    </message>
    <message>
        <source>档案中有尚未保存的修改。清空列表前是否保存？</source>
        <translation>档案中有尚未保存的修改。清空列表前是否保存？</translation>
    </message>
    <message>
        <source>实时读数 %1 已记入新测量“%2”（档案“%3”）</source>
        <translation>实时读数 %1 已记入新测量“%2”（档案“%3”）</translation>
    </message>
    <message>
        <source>实时读数 %1 已记入“%2”</source>
        <translation>实时读数 %1 已记入“%2”</translation>
    </message>
    <message numerus="yes">
        <source>已从测量“%1”中删除 %n 个读数</source>
        <translation>
            <numerusform>已从测量“%1”中删除 %n 个读数</numerusform>
        </translation>
    </message>
    <message>
        <source>已恢复上次未正常结束时未保存的数据：%1 个档案，%2 次测量</source>
        <translation>已恢复上次未正常结束时未保存的数据：%1 个档案，%2 次测量</translation>
    </message>
    <message numerus="yes">
        <source>要删除测量“%1”（%n 个读数）吗？删除后无法恢复。</source>
        <translation>
            <numerusform>要删除测量“%1”（%n 个读数）吗？删除后无法恢复。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>要删除档案“%1”及其中的 %n 个测量吗？删除后无法恢复。</source>
        <translation>
            <numerusform>要删除档案“%1”及其中的 %n 个测量吗？删除后无法恢复。</numerusform>
        </translation>
    </message>
    <message>
        <source>已删除档案“%1”</source>
        <translation>已删除档案“%1”</translation>
    </message>
    <message>
        <source>已删除测量“%1”</source>
        <translation>已删除测量“%1”</translation>
    </message>
    <message>
        <source>名称不能为空。</source>
        <translation>名称不能为空。</translation>
    </message>
    <message>
        <source>设置栏显示的是测量“%1”的设置</source>
        <translation>设置栏显示的是测量“%1”的设置</translation>
    </message>
    <message>
        <source>设置栏显示的是仪器的设置（最后一次读取的）</source>
        <translation>设置栏显示的是仪器的设置（最后一次读取的）</translation>
    </message>
    <message>
        <source>设置栏显示的是仪器的设置：尚未从仪器读取</source>
        <translation>设置栏显示的是仪器的设置：尚未从仪器读取</translation>
    </message>
    <message>
        <source>仪器校验</source>
        <translation>仪器校验</translation>
    </message>
</context>
<context>
    <name>Measurement_T</name>
    <message>
        <source>新建测量</source>
        <translation>新建测量</translation>
    </message>
    <message>
        <source>测量名称   </source>
        <translation>测量名称   </translation>
    </message>
    <message>
        <source>测量时间   </source>
        <translation>测量时间   </translation>
    </message>
    <message>
        <source>数据数量   </source>
        <translation>数据数量   </translation>
    </message>
    <message>
        <source>硬度/强度制</source>
        <translation>硬度/强度制</translation>
    </message>
    <message>
        <source>测量材料   </source>
        <translation>测量材料   </translation>
    </message>
    <message>
        <source>测量单位   </source>
        <translation>测量单位   </translation>
    </message>
    <message>
        <source>冲击装置   </source>
        <translation>冲击装置   </translation>
    </message>
    <message>
        <source>冲击方向   </source>
        <translation>冲击方向   </translation>
    </message>
    <message>
        <source>上限阈值   </source>
        <translation>上限阈值   </translation>
    </message>
    <message>
        <source>下限阈值   </source>
        <translation>下限阈值   </translation>
    </message>
    <message>
        <source>实时测量</source>
        <translation>实时测量</translation>
    </message>
</context>
<context>
    <name>NavButton</name>
    <message>
        <source>菜单按钮</source>
        <translation>菜单按钮</translation>
    </message>
</context>
<context>
    <name>PdfReport</name>
    <message>
        <source>测量材料:</source>
        <translation>测量材料:</translation>
    </message>
    <message>
        <source>测量次数</source>
        <translation>测量次数</translation>
    </message>
    <message>
        <source>测量日期</source>
        <translation>测量日期</translation>
    </message>
    <message>
        <source>单位:</source>
        <translation>单位:</translation>
    </message>
    <message>
        <source>冲击装置:</source>
        <translation>冲击装置:</translation>
    </message>
    <message>
        <source>冲击方向:</source>
        <translation>冲击方向:</translation>
    </message>
    <message>
        <source>最大值:</source>
        <translation>最大值:</translation>
    </message>
    <message>
        <source>最小值:</source>
        <translation>最小值:</translation>
    </message>
    <message>
        <source>平均值:</source>
        <translation>平均值:</translation>
    </message>
    <message>
        <source>上限阈值:</source>
        <translation>上限阈值:</translation>
    </message>
    <message>
        <source>下限阈值:</source>
        <translation>下限阈值:</translation>
    </message>
    <message>
        <source>直方图</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>折线图</source>
        <translation>折线图</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>Test Report</source>
        <translation>测试报告</translation>
    </message>
    <message>
        <source>project</source>
        <translation>项目</translation>
    </message>
    <message>
        <source>Company name: </source>
        <translation>公司名称：</translation>
    </message>
    <message>
        <source>Testing User: </source>
        <translation>测试人员：</translation>
    </message>
    <message>
        <source>First Reading date: </source>
        <translation>首次测量日期：</translation>
    </message>
    <message>
        <source>S.Dev:</source>
        <translation>极差:</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>硬度/强度:</source>
        <translation>硬度/强度:</translation>
    </message>
    <message>
        <source>第 %1 页，共 %2 页</source>
        <translation>第 %1 页，共 %2 页</translation>
    </message>
    <message>
        <source>%1（统计 %2 个有效值）</source>
        <translation>%1（统计 %2 个有效值）</translation>
    </message>
</context>
<context>
    <name>PictureDownload</name>
    <message>
        <source>正在检索编号</source>
        <translation>正在检索编号</translation>
    </message>
    <message>
        <source> 的图片</source>
        <translation> 的图片</translation>
    </message>
    <message>
        <source>正在读取编号%1 的图片（第 %2 张）</source>
        <translation>正在读取编号%1 的图片（第 %2 张）</translation>
    </message>
    <message>
        <source>正在重新读取编号%1 的图片</source>
        <translation>正在重新读取编号%1 的图片</translation>
    </message>
</context>
<context>
    <name>PicturePanel</name>
    <message>
        <source>复制</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>保存图片</translation>
    </message>
    <message>
        <source>打开图像文件.</source>
        <translation>打开图像文件.</translation>
    </message>
    <message>
        <source>保存到图像文件</source>
        <translation>保存到图像文件</translation>
    </message>
    <message>
        <source>图片 %1 有 %2 × %3 像素，已缩小为 %4 × %5 像素后导入。</source>
        <translation>图片 %1 有 %2 × %3 像素，已缩小为 %4 × %5 像素后导入。</translation>
    </message>
    <message>
        <source>图片 %1 有 %2 × %3 像素，太大，无法导入。测量的图片没有改变。</source>
        <translation>图片 %1 有 %2 × %3 像素，太大，无法导入。测量的图片没有改变。</translation>
    </message>
    <message>
        <source>无法读取 %1：它不是能读取的 BMP、JPEG 或 PNG 图片。测量的图片没有改变。</source>
        <translation>无法读取 %1：它不是能读取的 BMP、JPEG 或 PNG 图片。测量的图片没有改变。</translation>
    </message>
    <message>
        <source>数据删除提示</source>
        <translation>数据删除提示</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>图像文件</translation>
    </message>
    <message>
        <source>Image File</source>
        <translation>图像文件</translation>
    </message>
    <message>
        <source>要删除测量“%1”的图片吗？删除后无法恢复。</source>
        <translation>要删除测量“%1”的图片吗？删除后无法恢复。</translation>
    </message>
</context>
<context>
    <name>RecordDownload</name>
    <message>
        <source>从设备上传</source>
        <translation>从设备上传</translation>
    </message>
    <message>
        <source>（不完整）</source>
        <translation>（不完整）</translation>
    </message>
    <message>
        <source>正在读取第</source>
        <translation>正在读取第</translation>
    </message>
    <message>
        <source>条数据</source>
        <translation>条数据</translation>
    </message>
</context>
<context>
    <name>ReferenceBlockDialog</name>
    <message>
        <source>标准块</source>
        <translation>标准块</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>标准值</source>
        <translation>标准值</translation>
    </message>
    <message>
        <source>允差 ±</source>
        <translation>允差 ±</translation>
    </message>
    <message>
        <source>离散限值</source>
        <translation>离散限值</translation>
    </message>
    <message>
        <source>证书有效期至</source>
        <translation>证书有效期至</translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <translation>yyyy-MM-dd</translation>
    </message>
    <message>
        <source>请填写标准块编号。</source>
        <translation>请填写标准块编号。</translation>
    </message>
    <message>
        <source>标准值和允差须大于 0。</source>
        <translation>标准值和允差须大于 0。</translation>
    </message>
</context>
<context>
    <name>SaveFileName</name>
    <message>
        <source>%1 已存在。
要替换它吗？</source>
        <translation>%1 已存在。
要替换它吗？</translation>
    </message>
</context>
<context>
    <name>SerialThread</name>
    <message>
        <source>无效的参数</source>
        <translation>无效的参数</translation>
    </message>
    <message>
        <source>COM口异常</source>
        <translation>COM口异常</translation>
    </message>
    <message>
        <source>IO异常</source>
        <translation>IO异常</translation>
    </message>
    <message>
        <source>未知的异常COM可能已经打开</source>
        <translation>未知的异常COM可能已经打开</translation>
    </message>
</context>
<context>
    <name>SettingsPanel</name>
    <message>
        <source>请选择</source>
        <translation>请选择</translation>
    </message>
    <message>
        <source>    次</source>
        <translation>    次</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>启动时连接指定的串口设备（例如仿真器的伪终端），不按 USB 标识查找仪器。</source>
        <translation>启动时连接指定的串口设备（例如仿真器的伪终端），不按 USB 标识查找仪器。</translation>
    </message>
    <message>
        <source>路径</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>未知参数：%1</source>
        <translation>未知参数：%1</translation>
    </message>
    <message>
        <source>启动时打开的数据文件（.dat），如同用“打开”选择了它。</source>
        <translation>启动时打开的数据文件（.dat），如同用“打开”选择了它。</translation>
    </message>
</context>
<context>
    <name>Traceability</name>
    <message>
        <source>仪器校验：无校验记录</source>
        <translation>仪器校验：无校验记录</translation>
    </message>
    <message>
        <source>仪器校验：%1，标准块 %2，标准值 %3 %4，平均值 %5 %4，%6</source>
        <translation>仪器校验：%1，标准块 %2，标准值 %3 %4，平均值 %5 %4，%6</translation>
    </message>
    <message>
        <source>软件版本：%1</source>
        <translation>软件版本：%1</translation>
    </message>
    <message>
        <source>溯源信息</source>
        <translation>溯源信息</translation>
    </message>
</context>
<context>
    <name>TransferWording</name>
    <message>
        <source>仪器上没有记录</source>
        <translation>仪器上没有记录</translation>
    </message>
    <message numerus="yes">
        <source>已读取 %1 条记录</source>
        <translation>
            <numerusform>已读取 %1 条记录</numerusform>
        </translation>
    </message>
    <message>
        <source>（编号 %1 重复发送，只保留一次）</source>
        <translation>（编号 %1 重复发送，只保留一次）</translation>
    </message>
    <message>
        <source>仪器的回应无法读取，没有读取到记录</source>
        <translation>仪器的回应无法读取，没有读取到记录</translation>
    </message>
    <message numerus="yes">
        <source>已读取 %1/%2 条记录，缺少编号 %3</source>
        <translation>
            <numerusform>已读取 %1/%2 条记录，缺少编号 %3</numerusform>
        </translation>
    </message>
    <message>
        <source>没有读取到记录</source>
        <translation>没有读取到记录</translation>
    </message>
    <message>
        <source>已读取 %1/%2 条记录</source>
        <translation>已读取 %1/%2 条记录</translation>
    </message>
    <message numerus="yes">
        <source>，缺少编号 %1</source>
        <translation>
            <numerusform>，缺少编号 %1</numerusform>
        </translation>
    </message>
    <message>
        <source>仪器上没有图片</source>
        <translation>仪器上没有图片</translation>
    </message>
    <message>
        <source>没有读取到图片</source>
        <translation>没有读取到图片</translation>
    </message>
    <message numerus="yes">
        <source>已读取 %1 张图片</source>
        <translation>
            <numerusform>已读取 %1 张图片</numerusform>
        </translation>
    </message>
    <message>
        <source>已读取 %1/%2 张图片</source>
        <translation>已读取 %1/%2 张图片</translation>
    </message>
    <message>
        <source>，在第一张图片之前中断，仪器上可能还有图片</source>
        <translation>，在第一张图片之前中断，仪器上可能还有图片</translation>
    </message>
    <message>
        <source>，在编号 %1 的图片之后中断，仪器上可能还有更多图片</source>
        <translation>，在编号 %1 的图片之后中断，仪器上可能还有更多图片</translation>
    </message>
    <message numerus="yes">
        <source>，编号 %1 的图片没有完整读取</source>
        <translation>
            <numerusform>，编号 %1 的图片没有完整读取</numerusform>
        </translation>
    </message>
    <message>
        <source>，另有编号没有读到的图片也缺少</source>
        <translation>，另有编号没有读到的图片也缺少</translation>
    </message>
    <message numerus="yes">
        <source>，编号 %1 的图片不是可以显示的图片，或尺寸过大，已拒绝</source>
        <translation>
            <numerusform>，编号 %1 的图片不是可以显示的图片，或尺寸过大，已拒绝</numerusform>
        </translation>
    </message>
    <message>
        <source>%1，仪器已断开连接</source>
        <translation>%1，仪器已断开连接</translation>
    </message>
    <message>
        <source>%1，仪器停止了回应</source>
        <translation>%1，仪器停止了回应</translation>
    </message>
    <message>
        <source>读取已取消，%1</source>
        <translation>读取已取消，%1</translation>
    </message>
    <message>
        <source>设置已发送，但仪器回应的设置多次损坏，无法确认是否已写入</source>
        <translation>设置已发送，但仪器回应的设置多次损坏，无法确认是否已写入</translation>
    </message>
    <message>
        <source>仪器回应的设置 %1 次都已损坏，请检查连接线后重新读取</source>
        <translation>仪器回应的设置 %1 次都已损坏，请检查连接线后重新读取</translation>
    </message>
    <message>
        <source>仪器已断开连接</source>
        <translation>仪器已断开连接</translation>
    </message>
    <message>
        <source>设置已发送，但仪器没有回应，无法确认是否已写入</source>
        <translation>设置已发送，但仪器没有回应，无法确认是否已写入</translation>
    </message>
    <message>
        <source>仪器 %1 秒内没有回应读取设置的请求</source>
        <translation>仪器 %1 秒内没有回应读取设置的请求</translation>
    </message>
    <message>
        <source>仪器报告的编号范围 %1 次都已损坏，请检查连接线后重试</source>
        <translation>仪器报告的编号范围 %1 次都已损坏，请检查连接线后重试</translation>
    </message>
    <message>
        <source>仪器 %1 秒内没有报告存储的编号范围</source>
        <translation>仪器 %1 秒内没有报告存储的编号范围</translation>
    </message>
</context>
<context>
    <name>UI_Config</name>
    <message>
        <source>设置</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>选择保存的文件路径</source>
        <translation>选择保存的文件路径</translation>
    </message>
    <message>
        <source>打开图像文件.</source>
        <translation>打开图像文件.</translation>
    </message>
    <message>
        <source>图片太大，无法用作标志。标志没有改变。</source>
        <translation>图片太大，无法用作标志。标志没有改变。</translation>
    </message>
    <message>
        <source>无法读取这个图片文件。标志没有改变。</source>
        <translation>无法读取这个图片文件。标志没有改变。</translation>
    </message>
    <message>
        <source>设置无法保存（例如标志图片无法存储）。设置没有改变。</source>
        <translation>设置无法保存（例如标志图片无法存储）。设置没有改变。</translation>
    </message>
    <message>
        <source>设置文件保存在：%1</source>
        <translation>设置文件保存在：%1</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>图像文件</translation>
    </message>
    <message>
        <source>选择图片...</source>
        <translation>选择图片...</translation>
    </message>
</context>
<context>
    <name>Verification</name>
    <message>
        <source>没有可用的冲击值</source>
        <translation>没有可用的冲击值</translation>
    </message>
    <message>
        <source>冲击值的单位与标准块的单位 %1 不符</source>
        <translation>冲击值的单位与标准块的单位 %1 不符</translation>
    </message>
    <message>
        <source>偏差 %1 %2 超出允差 ±%3 %2</source>
        <translation>偏差 %1 %2 超出允差 ±%3 %2</translation>
    </message>
    <message>
        <source>离散 %1 %2 超过限值 %3 %2</source>
        <translation>离散 %1 %2 超过限值 %3 %2</translation>
    </message>
    <message>
        <source>警告：标准块证书已于 %1 到期</source>
        <translation>警告：标准块证书已于 %1 到期</translation>
    </message>
</context>
<context>
    <name>VerificationHistory</name>
    <message>
        <source>校验记录</source>
        <translation>校验记录</translation>
    </message>
    <message>
        <source>筛选（标准块、操作员、仪器…）</source>
        <translation>筛选（标准块、操作员、仪器…）</translation>
    </message>
    <message>
        <source>全部结果</source>
        <translation>全部结果</translation>
    </message>
    <message>
        <source>PASS</source>
        <translation>PASS</translation>
    </message>
    <message>
        <source>FAIL</source>
        <translation>FAIL</translation>
    </message>
    <message>
        <source>导出 CSV</source>
        <translation>导出 CSV</translation>
    </message>
    <message>
        <source>导出 PDF</source>
        <translation>导出 PDF</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>标准块</source>
        <translation>标准块</translation>
    </message>
    <message>
        <source>标准值</source>
        <translation>标准值</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>平均值</translation>
    </message>
    <message>
        <source>偏差</source>
        <translation>偏差</translation>
    </message>
    <message>
        <source>离散</source>
        <translation>离散</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>冲击装置</source>
        <translation>冲击装置</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>操作员</translation>
    </message>
    <message>
        <source>仪器</source>
        <translation>仪器</translation>
    </message>
    <message>
        <source>校验记录无法读取：%1</source>
        <translation>校验记录无法读取：%1</translation>
    </message>
    <message>
        <source>共 %1 条记录，显示 %2 条</source>
        <translation>共 %1 条记录，显示 %2 条</translation>
    </message>
    <message>
        <source>；%1 条损坏的记录已跳过</source>
        <translation>；%1 条损坏的记录已跳过</translation>
    </message>
    <message>
        <source>导出校验记录</source>
        <translation>导出校验记录</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>文件无法保存：%1</source>
        <translation>文件无法保存：%1</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF 文件 (*.pdf)</translation>
    </message>
</context>
<context>
    <name>VerificationWindow</name>
    <message>
        <source>仪器校验</source>
        <translation>仪器校验</translation>
    </message>
    <message>
        <source>标准块</source>
        <translation>标准块</translation>
    </message>
    <message>
        <source>新建…</source>
        <translation>新建…</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>冲击值来自</source>
        <translation>冲击值来自</translation>
    </message>
    <message>
        <source>仪器（在标准块上冲击）</source>
        <translation>仪器（在标准块上冲击）</translation>
    </message>
    <message>
        <source>冲击次数</source>
        <translation>冲击次数</translation>
    </message>
    <message>
        <source>已有测量</source>
        <translation>已有测量</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>校验记录…</source>
        <translation>校验记录…</translation>
    </message>
    <message>
        <source>标准块列表无法读取：%1</source>
        <translation>标准块列表无法读取：%1</translation>
    </message>
    <message>
        <source>标准块列表无法保存：%1</source>
        <translation>标准块列表无法保存：%1</translation>
    </message>
    <message>
        <source>删除标准块 %1？已有的校验记录不受影响。</source>
        <translation>删除标准块 %1？已有的校验记录不受影响。</translation>
    </message>
    <message>
        <source>请先新建标准块。</source>
        <translation>请先新建标准块。</translation>
    </message>
    <message>
        <source>请先连接设备</source>
        <translation>请先连接设备</translation>
    </message>
    <message>
        <source>仪器的单位为 %1，标准块 %2 的单位为 %3：请把仪器设为 %3。</source>
        <translation>仪器的单位为 %1，标准块 %2 的单位为 %3：请把仪器设为 %3。</translation>
    </message>
    <message>
        <source>仪器设置：%1，%2，%3</source>
        <translation>仪器设置：%1，%2，%3</translation>
    </message>
    <message>
        <source>测量：%1</source>
        <translation>测量：%1</translation>
    </message>
    <message>
        <source>无法读取的冲击（%1），不计入</source>
        <translation>无法读取的冲击（%1），不计入</translation>
    </message>
    <message>
        <source>%1：%2（单位与标准块不符）</source>
        <translation>%1：%2（单位与标准块不符）</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>请在标准块 %1 上冲击（%2/%3）</source>
        <translation>请在标准块 %1 上冲击（%2/%3）</translation>
    </message>
    <message>
        <source>校验已停止，没有记录。</source>
        <translation>校验已停止，没有记录。</translation>
    </message>
    <message>
        <source>校验已记录。</source>
        <translation>校验已记录。</translation>
    </message>
    <message>
        <source>校验没有记录。</source>
        <translation>校验没有记录。</translation>
    </message>
    <message>
        <source>校验记录无法保存：%1</source>
        <translation>校验记录无法保存：%1</translation>
    </message>
    <message>
        <source>平均值 %1 %4    偏差 %2 %4    离散 %3 %4</source>
        <translation>平均值 %1 %4    偏差 %2 %4    离散 %3 %4</translation>
    </message>
    <message>
        <source>平均值在标准值 %1 %2 的允差 ±%3 %2 之内</source>
        <translation>平均值在标准值 %1 %2 的允差 ±%3 %2 之内</translation>
    </message>
    <message>
        <source>没有冲击，没有记录。</source>
        <translation>没有冲击，没有记录。</translation>
    </message>
    <message>
        <source>选择标准块，然后点击“开始”。</source>
        <translation>选择标准块，然后点击“开始”。</translation>
    </message>
</context>
<context>
    <name>WriteFailure</name>
    <message>
        <source>无法写入文件 %1：%2</source>
        <translation>无法写入文件 %1：%2</translation>
    </message>
</context>
<context>
    <name>flashtool</name>
    <message>
        <source>fileName </source>
        <translation>fileName </translation>
    </message>
    <message>
        <source>version %1</source>
        <translation>version %1</translation>
    </message>
    <message>
        <source>len %1 Bytes</source>
        <translation>len %1 Bytes</translation>
    </message>
    <message>
        <source>CRC 0x</source>
        <translation>CRC 0x</translation>
    </message>
</context>
<context>
    <name>flashtool::DFUMain</name>
    <message>
        <source>Device Firmware Upgrade tool</source>
        <translation>Device Firmware Upgrade tool</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Connect Device</source>
        <translation>Connect Device</translation>
    </message>
    <message>
        <source> FW Version </source>
        <translation> FW Version </translation>
    </message>
    <message>
        <source>Device UUID </source>
        <translation>Device UUID </translation>
    </message>
    <message>
        <source>open hex File</source>
        <translation>open hex File</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Please open upgrade Firmware file before upgrade</source>
        <translation>Please open upgrade Firmware file before upgrade</translation>
    </message>
    <message>
        <source>device disconnected </source>
        <translation>device disconnected </translation>
    </message>
    <message>
        <source>No Firmware file</source>
        <translation>No Firmware file</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>The instrument stays in its boot loader until it is upgraded again.</source>
        <translation>The instrument stays in its boot loader until it is upgraded again.</translation>
    </message>
    <message>
        <source>Upgrade running</source>
        <translation>Upgrade running</translation>
    </message>
    <message>
        <source>This file looks like an Intel HEX file: text, not a binary firmware image.</source>
        <translation>This file looks like an Intel HEX file: text, not a binary firmware image.</translation>
    </message>
    <message>
        <source>This file looks like text, not a binary firmware image.</source>
        <translation>This file looks like text, not a binary firmware image.</translation>
    </message>
    <message>
        <source>The instrument stores the bytes it is sent as they are. Upgrade with this file anyway?</source>
        <translation>The instrument stores the bytes it is sent as they are. Upgrade with this file anyway?</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>Upgrade rejected: %1</source>
        <translation>Upgrade rejected: %1</translation>
    </message>
    <message>
        <source>The instrument rejected the image: %1 (firmware verification error)</source>
        <translation>The instrument rejected the image: %1 (firmware verification error)</translation>
    </message>
    <message>
        <source>Upgrade interrupted at %1 %</source>
        <translation>Upgrade interrupted at %1 %</translation>
    </message>
    <message>
        <source>Upgrade interrupted at %1 %: reconnect the instrument and upgrade again</source>
        <translation>Upgrade interrupted at %1 %: reconnect the instrument and upgrade again</translation>
    </message>
    <message>
        <source>Upgrade stopped: blocks too long</source>
        <translation>Upgrade stopped: blocks too long</translation>
    </message>
    <message>
        <source>Upgrade stopped: the instrument asked for blocks of %1 bytes, more than a reply can carry (%2)</source>
        <translation>Upgrade stopped: the instrument asked for blocks of %1 bytes, more than a reply can carry (%2)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Upgrading…</source>
        <translation>Upgrading…</translation>
    </message>
    <message>
        <source>Close flashtool and stop the upgrade?</source>
        <translation>Close flashtool and stop the upgrade?</translation>
    </message>
    <message>
        <source>Disconnect and stop the upgrade?</source>
        <translation>Disconnect and stop the upgrade?</translation>
    </message>
    <message>
        <source>%1 is in use by another program. Close it (HTZ-710 holds the port while it is connected), then press &quot;Connect Device&quot;.</source>
        <translation>%1 is in use by another program. Close it (HTZ-710 holds the port while it is connected), then press &quot;Connect Device&quot;.</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>the port layer gave no reason</source>
        <translation>the port layer gave no reason</translation>
    </message>
    <message>
        <source>Port not opened</source>
        <translation>Port not opened</translation>
    </message>
    <message>
        <source>Upgrade finished: firmware %1</source>
        <translation>Upgrade finished: firmware %1</translation>
    </message>
    <message>
        <source>The instrument restarted with firmware version %1, the version it had before the upgrade: the same image again, or an upgrade that did not take.</source>
        <translation>The instrument restarted with firmware version %1, the version it had before the upgrade: the same image again, or an upgrade that did not take.</translation>
    </message>
    <message>
        <source>Upgrade finished: the instrument restarted with firmware version %1.
Before the upgrade: %2</source>
        <translation>Upgrade finished: the instrument restarted with firmware version %1.
Before the upgrade: %2</translation>
    </message>
    <message>
        <source>not told</source>
        <translation>not told</translation>
    </message>
    <message>
        <source>Upgrade unconfirmed</source>
        <translation>Upgrade unconfirmed</translation>
    </message>
    <message>
        <source>All blocks sent; the instrument has not come back within %1 s, so the upgrade is unconfirmed.
Reconnect the instrument and look at its firmware version.</source>
        <translation>All blocks sent; the instrument has not come back within %1 s, so the upgrade is unconfirmed.
Reconnect the instrument and look at its firmware version.</translation>
    </message>
    <message>
        <source>Waiting for the instrument to restart…</source>
        <translation>Waiting for the instrument to restart…</translation>
    </message>
    <message>
        <source>Reading the firmware version…</source>
        <translation>Reading the firmware version…</translation>
    </message>
    <message>
        <source>Connect the instrument first.</source>
        <translation>Connect the instrument first.</translation>
    </message>
    <message>
        <source>Boot loader requested: open the image and press &quot;Upgrade&quot;</source>
        <translation>Boot loader requested: open the image and press &quot;Upgrade&quot;</translation>
    </message>
</context>
<context>
    <name>ui_config</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>系统设定</source>
        <translation>系统设定</translation>
    </message>
    <message>
        <source>PDF设定</source>
        <translation>PDF设定</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>数据存放目录</source>
        <translation>数据存放目录</translation>
    </message>
    <message>
        <source>图片记录</source>
        <translation>图片记录</translation>
    </message>
    <message>
        <source>是</source>
        <translation>是</translation>
    </message>
    <message>
        <source>否</source>
        <translation>否</translation>
    </message>
    <message>
        <source>PDF LOGO</source>
        <translation>PDF LOGO</translation>
    </message>
    <message>
        <source>测试人员</source>
        <translation>测试人员</translation>
    </message>
    <message>
        <source>公司名称</source>
        <translation>公司名称</translation>
    </message>
    <message>
        <source>图表</source>
        <translation>图表</translation>
    </message>
    <message>
        <source>无</source>
        <translation>无</translation>
    </message>
    <message>
        <source>直方图</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>折线图</source>
        <translation>折线图</translation>
    </message>
    <message>
        <source>折线图和直方图</source>
        <translation>折线图和直方图</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>报告末尾打印仪器校验（溯源信息）</source>
        <translation>报告末尾打印仪器校验（溯源信息）</translation>
    </message>
</context>
</TS>
